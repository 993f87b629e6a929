// Typing into a remote page: inserted text, the delete key, content types,
// and how the desktop stage reads keys and the wheel.
#include "TolvaneKit/models/computer/ComputerStageInput.h"
#include "TolvaneKit/models/computer/ComputerTypingPolicy.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolvane;

// One line break, in any of its three spellings, is a press of Enter. Longer text goes out whole
// as typed text, even when it holds breaks.
TEST(ComputerTypingPolicy, InsertedTextDeleteAndContentTypes)
{
    using A = ComputerTypingAction;
    struct Case {
        QString text;
        A action;
    };
    // "\r\n" is two characters but one break, while "\n\r" is not that pair and so stays text.
    // Empty text gives an empty keys action, not a missing one.
    const QList<Case> cases{
        {"\n", A::key("Enter")},      {"\r", A::key("Enter")},    {"\r\n", A::key("Enter")},
        {"\n\n", A::keys("\n\n")},    {"", A::keys("")},          {"a\nb", A::keys("a\nb")},
        {"hello", A::keys("hello")},  {"\n\r", A::keys("\n\r")},
    };
    for (const Case& c : cases) EXPECT_EQ(ComputerTypingPolicy::actionForInsertedText(c.text), c.action) << c.text.toStdString();
    EXPECT_EQ(ComputerTypingPolicy::deleteAction(), A::key("Backspace"));
    // The same word as a named key and as typed text must compare unequal; otherwise a mix-up that
    // types the letters of "Backspace" would pass these tables.
    EXPECT_NE(ComputerTypingPolicy::deleteAction(), A::keys("Backspace"));
    EXPECT_EQ(A::key("Tab").actionName(), "key");
    EXPECT_EQ(A::keys("x").actionName(), "keys");

    struct Kind {
        std::optional<QString> kind;
        std::optional<QString> type;
    };
    // The match is exact, including case: "Password" gets no content type. Both "number" and
    // "oneTimeCode" give oneTimeCode, and a missing, empty or plain text kind gives none.
    const QList<Kind> kinds{
        {std::nullopt, std::nullopt},      {"password", "password"},     {"Password", std::nullopt},
        {"number", "oneTimeCode"},         {"oneTimeCode", "oneTimeCode"}, {"email", "emailAddress"},
        {"text", std::nullopt},            {"", std::nullopt},
    };
    for (const Kind& k : kinds) EXPECT_EQ(ComputerTypingPolicy::contentTypeName(k.kind), k.type) << k.kind.value_or("none").toStdString();
}

TEST(ComputerStageInput, NamedKeysTextAndControlCharacters)
{
    using A = ComputerTypingAction;
    struct Case {
        int key;
        QString text;
        std::optional<A> action;
    };
    // Named keys are chosen by key code, so Return gives Enter whatever control character comes
    // with it. Other keys are judged by their text: empty text, a control character or a format
    // character means no action. "a" followed by U+200B is dropped whole, not trimmed to "a". The
    // emoji is two UTF-16 units and must pass as one character.
    const QList<Case> cases{
        {Qt::Key_Return, "\r", A::key("Enter")},     {Qt::Key_Enter, "\r", A::key("Enter")},
        {Qt::Key_Tab, "\t", A::key("Tab")},          {Qt::Key_Backspace, "\b", A::key("Backspace")},
        {Qt::Key_Escape, "\x1b", A::key("Escape")},  {Qt::Key_Delete, "\x7f", A::key("Delete")},
        {Qt::Key_Left, "", A::key("ArrowLeft")},     {Qt::Key_Right, "", A::key("ArrowRight")},
        {Qt::Key_Up, "", A::key("ArrowUp")},         {Qt::Key_Down, "", A::key("ArrowDown")},
        {Qt::Key_Eacute, QStringLiteral("\u00E9"), A::keys(QStringLiteral("\u00E9"))},
        {Qt::Key_A, "a", A::keys("a")},              {Qt::Key_C, "\x03", std::nullopt}, // Ctrl+C
        {Qt::Key_W, "\x17", std::nullopt},           {Qt::Key_Dead_Acute, "", std::nullopt},
        {Qt::Key_A, QStringLiteral("a\u200B"), std::nullopt}, // a format character
        {Qt::Key_F5, "", std::nullopt},
        {Qt::Key_unknown, QString::fromUcs4(U"\U0001F600"), A::keys(QString::fromUcs4(U"\U0001F600"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputerStageInput::actionForKey(c.key, c.text), c.action) << std::hex << c.key;

    // With Ctrl or Meta held only the named keys go out; Alt types.
    EXPECT_EQ(ComputerStageInput::actionForKey(Qt::Key_W, "w", Qt::ControlModifier), std::nullopt);
    EXPECT_EQ(ComputerStageInput::actionForKey(Qt::Key_C, "c", Qt::MetaModifier), std::nullopt);
    // Return has a name, so it still goes out with Ctrl held, unlike the W and C above.
    EXPECT_EQ(ComputerStageInput::actionForKey(Qt::Key_Return, "\r", Qt::ControlModifier), A::key("Enter"));
    EXPECT_EQ(ComputerStageInput::actionForKey(Qt::Key_E, QStringLiteral("\u00B4"), Qt::AltModifier), A::keys(QStringLiteral("\u00B4")));
    EXPECT_EQ(ComputerStageInput::actionForKey(Qt::Key_A, "A", Qt::ShiftModifier), A::keys("A"));
}

TEST(ComputerStageInput, WheelDeltasAreNegatedAndTruncated)
{
    EXPECT_EQ(ComputerStageInput::scrollDelta({0, -120}), QPoint(0, 120));
    // Truncation is toward zero after the sign is turned: 2.9 gives -2, not -3, and -0.9 gives 0.
    EXPECT_EQ(ComputerStageInput::scrollDelta({2.9, -0.9}), QPoint(-2, 0));
    EXPECT_EQ(ComputerStageInput::scrollDelta({-0.5, 0.5}), QPoint(0, 0));
    // An infinite delta becomes 0, while a huge finite one is limited to a million in size, so the
    // conversion to int cannot overflow.
    EXPECT_EQ(ComputerStageInput::scrollDelta({std::numeric_limits<double>::infinity(), 1e12}), QPoint(0, -1000000));
}
