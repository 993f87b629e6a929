/*
 * Checks the buttons and the switch of the component library against fixed numbers: opacity by
 * state, size hints, colours by kind, line limits and the switch's value. The tests build real
 * widgets, drive some of them with simulated mouse events, and read the result back through
 * accessors, static tables or Qt's accessibility interface. Where a click position or an animation
 * depends on the window, the test first waits until that window is exposed. Two tests go through
 * `test::snapshot`: one samples a pixel of the drawn fill, the other checks only the size of the
 * picture.
 */
#include "Snapshot.h"

#include "TolvaneKit/components/DesignQtPalette.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ConsolePrimaryButton.h"
#include "TolvaneKit/components/ConsoleSecondaryButton.h"
#include "TolvaneKit/components/InlineConfirmButton.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/TNPillButton.h"

#include <gtest/gtest.h>

#include <QtCore/QSignalBlocker>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace tolvane;

// Press and release are sent separately so that the opacity can be read while the button is held
// down: 1.0 at rest, 0.8 held, 1.0 again after release. The comparisons are exact, so even a small
// rounding error in a computed opacity would fail.
TEST(TNPillButton, OpacityFollowsEnabledAndPressed)
{
    TNPillButton pill(TNPillButton::Kind::primary, QStringLiteral("Send"));
    pill.resize(pill.sizeHint());
    pill.show();
    EXPECT_EQ(pill.currentOpacity(), 1.0);

    int clicks = 0;
    QObject::connect(&pill, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mousePress(&pill, Qt::LeftButton, {}, pill.rect().center());
    EXPECT_EQ(pill.currentOpacity(), 0.8);
    QTest::mouseRelease(&pill, Qt::LeftButton, {}, pill.rect().center());
    EXPECT_EQ(pill.currentOpacity(), 1.0);
    EXPECT_EQ(clicks, 1);

    pill.setEnabled(false);
    EXPECT_EQ(pill.currentOpacity(), 0.45);
    // Qt gives a disabled button no press or click, so the opacity stays at 0.45 and the count
    // stays at the one click made earlier.
    QTest::mousePress(&pill, Qt::LeftButton, {}, pill.rect().center());
    EXPECT_EQ(pill.currentOpacity(), 0.45);
    QTest::mouseRelease(&pill, Qt::LeftButton, {}, pill.rect().center());
    EXPECT_EQ(clicks, 1);
    // The table behind it: disabled wins over pressed.
    EXPECT_EQ(TNPillButton::opacity(false, true), 0.45);
}

// Pins the pill's measurements and checks that the colour functions hand out the palette's own
// entries.
TEST(TNPillButton, SizesAndColoursByKind)
{
    for (const bool compact : {false, true}) {
        // Without text the width is padding alone: 2 × 12 = 24 when compact and 2 × 18 = 36
        // otherwise.
        TNPillButton empty(TNPillButton::Kind::secondary);
        empty.setCompact(compact);
        EXPECT_EQ(empty.sizeHint().height(), compact ? 26 : 40);
        EXPECT_EQ(empty.sizeHint().width(), 2 * (compact ? 12 : 18));
    }
    // A hugging pill never gives up width; a full-width one may be compressed.
    TNPillButton hugging(TNPillButton::Kind::secondary, QStringLiteral("A rather long label"));
    EXPECT_EQ(hugging.minimumSizeHint(), hugging.sizeHint());
    EXPECT_EQ(hugging.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    hugging.setFullWidth(true);
    // The label is long so that there is width to give up; only the minimum shrinks, while the
    // preferred size still fits the whole text.
    EXPECT_LT(hugging.minimumSizeHint().width(), hugging.sizeHint().width());
    EXPECT_EQ(hugging.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    // Addresses are compared, not colours: the functions must return a reference to the palette
    // entry itself. A copy would fail, and so would another entry that happens to have the same
    // colour.
    EXPECT_EQ(&TNPillButton::fill(TNPillButton::Kind::primary), &RedesignPalette::accent);
    EXPECT_EQ(&TNPillButton::foreground(TNPillButton::Kind::primary), &RedesignPalette::accentInk);
    EXPECT_EQ(&TNPillButton::fill(TNPillButton::Kind::destructive), &RedesignPalette::surface3);
    EXPECT_EQ(&TNPillButton::foreground(TNPillButton::Kind::destructive), &RedesignPalette::danger);
}

// Draws one and the same pill in both schemes, so a fill colour fixed at construction would fail
// in at least one of them.
TEST(TNPillButton, DrawsItsFillInTheSchemeInEffect)
{
    TNPillButton pill(TNPillButton::Kind::secondary, QStringLiteral("Retry"));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QImage image = test::snapshot(&pill, QStringLiteral("pill-secondary"), scheme);
        // The middle of the left padding shows the fill.
        const QColor sample = image.pixelColor(9, image.height() / 2);
        // The x of 9 is half of the 18-point padding of a pill that is not compact, and half the
        // height keeps clear of the corners. `rgb()` leaves alpha out of the comparison.
        EXPECT_EQ(sample.rgb(), RedesignPalette::surface3.resolve(scheme).rgb());
    }
}

// Reads the opacities from the static functions, so no button has to be brought into each state.
// For the console buttons the second argument raises the opacity when the first is false: from
// 0.48 to 0.76 for the primary one and from 0.5 to 0.72 for the secondary.
TEST(OtherButtons, OpacityTables)
{
    EXPECT_EQ(InlineConfirmButton::opacity(true), 0.75);
    EXPECT_EQ(InlineConfirmButton::opacity(false), 1.0);
    InlineConfirmButton confirm(InlineConfirmButton::Kind::destructive, QStringLiteral("Kill"));
    confirm.setEnabled(false);
    EXPECT_EQ(confirm.currentOpacity(), 1.0); // no disabled look of its own
    // Button heights are checked as lower limits, here and below, because a larger font may make
    // them taller.
    EXPECT_GE(confirm.sizeHint().height(), 36);

    EXPECT_EQ(ConsolePrimaryButton::opacity(true, false), 1.0);
    EXPECT_EQ(ConsolePrimaryButton::opacity(false, false), 0.48);
    EXPECT_EQ(ConsolePrimaryButton::opacity(false, true), 0.76);
    EXPECT_EQ(ConsoleSecondaryButton::opacity(true, false), 1.0);
    EXPECT_EQ(ConsoleSecondaryButton::opacity(false, false), 0.5);
    EXPECT_EQ(ConsoleSecondaryButton::opacity(false, true), 0.72);

    ConsolePrimaryButton primary(QStringLiteral("Go"));
    EXPECT_GE(primary.sizeHint().height(), 44);
    ConsoleSecondaryButton secondary(QStringLiteral("Go"), std::nullopt);
    EXPECT_GE(secondary.sizeHint().height(), 40);
}

// Wraps the same text at the same width with and without a limit, so that the limit alone explains
// the difference.
TEST(ConsoleSecondaryButton, LineLimitStopsWrapping)
{
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    ConsoleSecondaryButton free(text, std::nullopt);
    ConsoleSecondaryButton limited(text, 2);
    const int narrow = 90;
    // This has to hold for the test to mean anything: a text that fitted into two lines would
    // never reach the limit.
    EXPECT_GT(free.labelLines(narrow).size(), 2);
    const QStringList two = limited.labelLines(narrow);
    // The assertion stops the test here on a wrong count, so `last()` below is not called on an
    // empty list.
    ASSERT_EQ(two.size(), 2);
    // U+2026 is the ellipsis, which shows that the second line was cut and the remaining words
    // were not silently dropped.
    EXPECT_TRUE(two.last().endsWith(QChar(0x2026)));
    EXPECT_GT(free.heightForWidth(narrow), limited.heightForWidth(narrow));
}

// Clicks on the label, in the gap and on the track in turn, and only the last may change the
// value. The accessible value must then follow as "1" or "0".
TEST(AccentSwitch, TogglesOnlyOnItsTrackAndReportsItsValue)
{
    AccentSwitch toggle(QStringLiteral("Notify me"));
    toggle.setObjectName(QStringLiteral("notify-toggle"));
    toggle.resize(260, 30);
    toggle.show();
    // The label's geometry and the track's rectangle are read below, so the window has to be laid
    // out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toggle));

    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.label()->geometry().center());
    EXPECT_FALSE(toggle.isOn());
    // At a width of 260 this is x = 180, between the label on one side and the track on the other;
    // y = 15 is half the height.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 80, 15)); // the gap
    EXPECT_FALSE(toggle.isOn());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center());
    EXPECT_TRUE(toggle.isOn());

    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("1"));
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Notify me"));
    EXPECT_TRUE(element->state().checked);

    // Two points in from the corner still counts as the track, so the whole rectangle takes
    // clicks. The accessibility object fetched before is used again, so it must report the current
    // value and not the one it had when it was fetched.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().topLeft() + QPoint(2, 2));
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("0"));
    // The label is its own element.
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(toggle.label());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(QAccessible::Name), QStringLiteral("Notify me"));
}

// With its signals blocked the switch emits no `toggled`, so the knob must not depend on that
// signal to find its place.
TEST(AccentSwitch, TheKnobFollowsAValueSetFromCodeWithItsSignalsBlocked)
{
    AccentSwitch hidden(QStringLiteral("Hidden"));
    {
        const QSignalBlocker quiet(&hidden);
        // This switch has not been shown, so the knob is expected to jump; the check below does
        // not wait for any animation.
        hidden.setOn(true);
    }
    EXPECT_EQ(hidden.knobPosition(), 1.0) << "a hidden switch stands at its value at once";

    AccentSwitch shown(QStringLiteral("Shown"));
    shown.resize(260, 30);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    int toggles = 0;
    QObject::connect(&shown, &QAbstractButton::toggled, [&] { ++toggles; });
    {
        const QSignalBlocker quiet(&shown);
        shown.setOn(true);
    }
    // On a visible switch the knob moves over time, so the test polls for up to two seconds
    // instead of reading the position at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.knobPosition() == 1.0; }, 2000)) << "it slides to on";
    EXPECT_EQ(toggles, 0);
    // The blocker is gone by now, so this change moves the knob back and also emits the one signal
    // that is counted.
    shown.setOn(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.knobPosition() == 0.0; }, 2000));
    EXPECT_EQ(toggles, 1);
}

// Puts every kind of button, with compact, full-width and disabled pills, on one panel and draws
// it in both schemes.
TEST(ButtonSnapshots, EachButtonInLightAndDark)
{
    QWidget panel;
    auto* column = new QVBoxLayout(&panel);
    // This row has no parent yet. Its widgets become children of the panel when `addLayout` joins
    // the row to the column, and the panel then deletes them.
    auto* pills = new QHBoxLayout;
    pills->addWidget(new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Primary")));
    pills->addWidget(new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Secondary")));
    pills->addWidget(new TNPillButton(TNPillButton::Kind::destructive, QStringLiteral("Destructive")));
    auto* compact = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Compact"));
    compact->setCompact(true);
    compact->setSymbol(QStringLiteral("arrow.clockwise"));
    pills->addWidget(compact);
    auto* disabled = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    pills->addWidget(disabled);
    column->addLayout(pills);
    auto* full = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Full width pill"));
    full->setFullWidth(true);
    column->addWidget(full);
    auto* confirms = new QHBoxLayout;
    confirms->addWidget(new InlineConfirmButton(InlineConfirmButton::Kind::destructive, QStringLiteral("Kill")));
    confirms->addWidget(new InlineConfirmButton(InlineConfirmButton::Kind::neutral, QStringLiteral("Cancel")));
    confirms->addWidget(new ConsolePrimaryButton(QStringLiteral("Sign in")));
    confirms->addWidget(new ConsoleSecondaryButton(QStringLiteral("Check again"), std::nullopt));
    column->addLayout(confirms);
    auto* on = new AccentSwitch(QStringLiteral("Notify when a session needs me"));
    on->setOn(true);
    column->addWidget(on);
    column->addWidget(new AccentSwitch(QStringLiteral("Sound")));
    panel.setAutoFillBackground(true);
    DesignQtPalette::follow(&panel);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QImage image = test::snapshot(&panel, QStringLiteral("buttons"), scheme, QSize(720, 240));
        // Images are measured in device pixels: at a ratio of 2 the expected size is 1440 × 480.
        EXPECT_EQ(image.size(), QSize(720, 240) * image.devicePixelRatio());
    }
}
