// The pure rules of interaction telemetry: key classes, tap tags and their
// matcher, the hang rule and rate limit, the typing latency window.
#include "TolvaneKit/telemetry/HangRateLimiter.h"
#include "TolvaneKit/telemetry/HangTelemetryRule.h"
#include "TolvaneKit/telemetry/KeyClass.h"
#include "TolvaneKit/telemetry/TelemetryTagMatcher.h"
#include "TolvaneKit/telemetry/TypingLatencyWindow.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>

#include <cmath>
#include <limits>

using namespace tolvane;

namespace {

// Table-driven checks of small telemetry rules that need no server or event loop. Key names and
// key codes are reduced to a coarse class, so typed text does not appear in the result. Tap tags
// are cleaned when made, kept in a registry shared by the whole process, and matched to a point by
// comparing candidate frames. The hang limiter and the latency window carry state from call to
// call, so their tests depend on the order of the calls.
TEST(KeyClassTest, NamesAndModifiersGiveTheirClass)
{
    struct Case {
        QString key;
        QStringList modifiers;
        QString expected;
    };
    // Modifiers are matched without regard to case, aliases are merged, and the names come out in
    // alphabetical order. "Command" and "meta" are one modifier, so Command, SHIFT, meta gives
    // meta+shift. A known modifier outranks the key's own class, which is why Enter with ctrl is
    // no longer "enter".
    const QList<Case> cases{
        {"Enter", {}, "enter"},
        {"return", {}, "enter"},
        {"\r", {}, "enter"},
        {"Backspace", {}, "backspace"},
        {QString(QChar(0x7f)), {}, "backspace"},
        {"ArrowLeft", {}, "arrow"},
        {"ARROWUP", {}, "arrow"},
        {"down", {}, "arrow"},
        {"a", {}, "printable"},
        {QString::fromUtf8("é"), {}, "printable"},
        {QString::fromUtf8("e\u0301"), {}, "printable"}, // one character of two code points
        {"Escape", {}, "other"},
        {"", {}, "other"},
        {"a", {"Command", "SHIFT", "meta"}, "modifier-combo(meta+shift)"},
        {"x", {"shift", "option", "control", "command"}, "modifier-combo(alt+ctrl+meta+shift)"},
        {"a", {"hyper"}, "printable"}, // an unknown modifier is dropped
        {"Enter", {"ctrl"}, "modifier-combo(ctrl)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyClass::classify(c.key, c.modifiers), c.expected) << c.key.toStdString() << " " << c.modifiers.join(',').toStdString();
}

TEST(KeyClassTest, KeyCodesGiveTheirClassWithoutTheText)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString expected;
    };
    // Delete shares the backspace class, and Space and Tab count as printable. Shift alone already
    // makes a combo, so Shift+A is not reported as printable.
    const QList<Case> cases{
        {Qt::Key_Return, {}, "enter"},
        {Qt::Key_Enter, Qt::KeypadModifier, "enter"}, // the keypad flag is not a modifier
        {Qt::Key_Backspace, {}, "backspace"},
        {Qt::Key_Delete, {}, "backspace"},
        {Qt::Key_Left, {}, "arrow"},
        {Qt::Key_Down, {}, "arrow"},
        {Qt::Key_A, {}, "printable"},
        {Qt::Key_Space, {}, "printable"},
        {Qt::Key_Tab, {}, "printable"},
        {Qt::Key_Eacute, {}, "printable"},
        {Qt::Key_Escape, {}, "other"},
        {Qt::Key_F5, {}, "other"},
        {Qt::Key_Home, {}, "other"},
        {Qt::Key_Dead_Acute, {}, "other"}, // a dead key types nothing yet
        {Qt::Key_A, Qt::ShiftModifier, "modifier-combo(shift)"},
        {Qt::Key_Return, Qt::ControlModifier, "modifier-combo(ctrl)"},
        {Qt::Key_Return, Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier,
         "modifier-combo(alt+ctrl+meta+shift)"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyClass::fromKeyCode(c.key, c.modifiers), c.expected) << std::hex << c.key;
}

TEST(TelemetryTapTagTest, TagsAreTrimmedCutAndNamedControlWithoutARole)
{
    // The blank role trims to nothing and falls back to "control", the 100-character label is cut
    // to 60, and the path loses its outer spaces and newline.
    const TelemetryTapTag tag = TelemetryTapTag::make("   ", QString(100, 'l'), "  header-title-button \n");
    EXPECT_EQ(tag.role, "control");
    EXPECT_EQ(tag.label, QString(60, 'l'));
    EXPECT_EQ(tag.path, "header-title-button");
    // Empty label and path turn into absent values in the target, not empty strings.
    const InteractionEvent::Target bare = TelemetryTapTag::make("button", "", "").target();
    EXPECT_EQ(bare.role, "button");
    EXPECT_FALSE(bare.label);
    EXPECT_FALSE(bare.path);
    EXPECT_FALSE(bare.action);
}

TEST(TelemetryTapTagTest, RegistryKeepsOneEntryPerControlAndForgetsDeletedOnes)
{
    // Held by pointer so that it can be destroyed halfway through the test while the second
    // control lives on.
    auto first = std::make_unique<QObject>();
    QObject second;
    TelemetryTapTag::set(first.get(), "first-tag");
    TelemetryTapTag::set(&second, "second-tag", "link", "Second");
    TelemetryTapTag::set(first.get(), "first-tag-again");
    // Gives -1 for a control that has no entry in the registry.
    const auto orderOf = [](const QObject* control) {
        for (const TelemetryTapTag::Entry& entry : TelemetryTapTag::registered())
            if (entry.control == control) return entry.order;
        return qint64(-1);
    };
    EXPECT_GT(orderOf(first.get()), orderOf(&second)) << "tagging again registers anew, later";
    EXPECT_EQ(TelemetryTapTag::of(first.get())->path, "first-tag-again");
    EXPECT_EQ(*TelemetryTapTag::of(&second), (TelemetryTapTag{"link", "Second", "second-tag"}));
    TelemetryTapTag::setEnabled(&second, false);
    EXPECT_FALSE(TelemetryTapTag::isEnabled(&second));
    EXPECT_NE(orderOf(&second), -1) << "a disabled tag stays listed";
    // The address is kept just for comparison after the object is deleted; it must not be
    // dereferenced.
    QObject* const gone = first.get();
    first.reset();
    for (const TelemetryTapTag::Entry& entry : TelemetryTapTag::registered()) EXPECT_NE(entry.control.data(), gone);
}

TEST(TelemetryTagMatcherTest, NestedTagsResolveBySizeThenDepthThenOrder)
{
    const auto candidate = [](const char* path, QRectF frame, int depth, qint64 order, bool visible = true) {
        return TelemetryTagCandidate{TelemetryTapTag::make("button", "", path), frame, depth, order, visible};
    };
    // The button spans x 150 to 180 and y 5 to 35, inside the row. Point (160, 20) therefore hits
    // both frames, and (20, 20) hits the row alone.
    const QRectF row(0, 0, 200, 40);
    const QRectF button(150, 5, 30, 30);
    struct Case {
        const char* name;
        QList<TelemetryTagCandidate> candidates;
        QPointF point;
        std::optional<QString> expected;
    };
    // The losing candidate often leads on the lower-ranked criteria, which proves the ranking. The
    // row loses to the button despite greater depth (5 against 3) and later order (2 against 1),
    // and "inner" wins on depth 7 against 6 although its order is 1 against 9. The two "late" rows
    // swap list positions to show that the order value decides, not the place in the list.
    const QList<Case> cases{
        {"smaller frame wins", {candidate("row", row, 5, 2), candidate("button", button, 3, 1)}, {160, 20}, "button"},
        {"outside the small one", {candidate("row", row, 5, 2), candidate("button", button, 3, 1)}, {20, 20}, "row"},
        {"equal frames: deeper wins", {candidate("outer", row, 6, 9), candidate("inner", row, 7, 1)}, {20, 20}, "inner"},
        {"equal frames and depth: later wins", {candidate("early", row, 4, 1), candidate("late", row, 4, 2)}, {20, 20}, "late"},
        {"later listed but older loses", {candidate("late", row, 4, 2), candidate("early", row, 4, 1)}, {20, 20}, "late"},
        {"invisible skipped", {candidate("row", row, 5, 2), candidate("button", button, 3, 1, false)}, {160, 20}, "row"},
        {"empty frame skipped", {candidate("flat", QRectF(0, 0, 200, 0), 9, 9)}, {20, 0}, std::nullopt},
        {"nothing under the point", {candidate("row", row, 5, 2)}, {300, 300}, std::nullopt},
        {"no candidates", {}, {1, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<InteractionEvent::Target> target = TelemetryTagMatcher::resolve(c.point, c.candidates);
        EXPECT_EQ(target ? target->path : std::nullopt, c.expected) << c.name;
    }
}

TEST(HangRuleTest, TwoHundredFiftyMillisecondsIsAHang)
{
    // The limit is inclusive: 249 is below it and 250 already counts.
    EXPECT_FALSE(HangTelemetryRule::isHang(249));
    EXPECT_TRUE(HangTelemetryRule::isHang(250));
    EXPECT_TRUE(HangTelemetryRule::isHang(2000));
}

TEST(HangRuleTest, ThirtyHangsPerRollingMinute)
{
    // Thirty hangs per 60 seconds, filled with stamps 100 to 129. At 159.9 the oldest is 59.9
    // seconds old and still blocks; at 160 it expires and frees one slot. The next slot opens at
    // 161, when stamp 101 reaches 60 seconds, so 160.5 is refused.
    HangRateLimiter limiter(30, 60);
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(limiter.allow(100 + i)) << i;
    EXPECT_FALSE(limiter.allow(130)) << "the 31st within a minute";
    EXPECT_FALSE(limiter.allow(159.9)) << "the oldest is not a minute old yet";
    // Since refusals leave no stamp, a steady stream of refused hangs cannot prolong the block.
    EXPECT_EQ(limiter.stamps.size(), 30) << "a refused hang is not counted";
    EXPECT_TRUE(limiter.allow(160)) << "the oldest is a minute old";
    EXPECT_FALSE(limiter.allow(160.5));
    EXPECT_TRUE(limiter.allow(161));
}

TEST(TypingLatencyWindowTest, EveryTwentyKeysGiveOneSummary)
{
    struct Case {
        const char* name;
        QList<double> values;
        TypingLatencyWindow::Summary expected;
    };
    QList<double> oneToTwenty;
    // With 20 sorted values the median is the 10th and the 95th percentile the 19th, giving 10, 19
    // and a maximum of 20.
    for (int i = 1; i <= 20; ++i) oneToTwenty.append(i);
    QList<double> halfway(20, 1.0);
    // Indexes 0 to 8 stay at 1.0, so nine values lie below. The median, 95th percentile and
    // maximum are all 2.5, and each rounds to 3.
    for (int i = 9; i < 20; ++i) halfway[i] = 2.5; // the 10th smallest is 2.5
    // Three unusable samples still fill places in the window as 0. The other seventeen are 4, so
    // the 10th smallest is 4 and infinity does not become the maximum.
    QList<double> bad(20, 4.0);
    bad[0] = -7;
    bad[1] = std::numeric_limits<double>::quiet_NaN();
    bad[2] = std::numeric_limits<double>::infinity();
    const QList<Case> cases{
        {"1 to 20 ms", oneToTwenty, {20, 10, 19, 20}},
        {"halves round away from zero", halfway, {20, 3, 3, 3}},
        {"negative, NaN and infinite count as 0", bad, {20, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        TypingLatencyWindow window(20);
        std::optional<TypingLatencyWindow::Summary> summary;
        for (qsizetype i = 0; i < c.values.size(); ++i) {
            summary = window.add(c.values[i]);
            // The first 19 samples must return nothing; the summary arrives with the 20th, at
            // index 19.
            if (i < 19) {
                EXPECT_FALSE(summary) << c.name << " at " << i;
            }
        }
        // The summary is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(summary) << c.name;
        EXPECT_EQ(*summary, c.expected) << c.name << ": " << summary->p50Ms << " " << summary->p95Ms << " " << summary->maxMs;
        EXPECT_TRUE(window.values.isEmpty()) << "the 21st starts a new window";
    }
}

} // namespace
