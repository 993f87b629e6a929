// What a session's activity shows: rail label, tint and pulse.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

using State = SessionActivity::State;
using Tint = SessionActivity::Tint;

// Sets the state, phrase and helper count and leaves the rest of the activity at its defaults.
// Both optionals keep absent apart from empty or zero, a difference the label tests rely on.
SessionActivity labelActivity(State state, std::optional<QString> phrase = std::nullopt,
                         std::optional<qint64> helpers = std::nullopt)
{
    SessionActivity a;
    a.state = state;
    a.phrase = std::move(phrase);
    a.helperCount = helpers;
    return a;
}

} // namespace

// No phrase or count is passed here, so the table pins the bare texts: failed reads plain "Failed"
// and waiting_on_helpers falls back to 0.
TEST(SessionActivityLabel, EveryStateHasItsLabelTintAndPulse)
{
    struct Row {
        State state;
        const char* label;
        Tint tint;
        bool pulses;
        // Kept apart from pulses because the two differ for waiting_on_helpers, which pulses
        // without being busy.
        bool busy;
    };
    const Row rows[] = {
        {State::working, "Working", Tint::blue, true, true},
        {State::idle, "Idle", Tint::yellow, false, false},
        {State::waiting, "Needs you", Tint::amber, false, false},
        {State::waiting_on_helpers, "Waiting on helpers (0)", Tint::blue, true, false},
        {State::locked, "Locked", Tint::yellow, false, false},
        {State::disconnected, "Exited", Tint::red, false, false},
        {State::failed, "Failed", Tint::red, false, false},
        {State::unknown, "Checking\u2026", Tint::green, false, false},
    };
    for (const Row& r : rows) {
        const SessionActivity a = labelActivity(r.state);
        SCOPED_TRACE(SessionActivity::toString(r.state).toStdString());
        // The unknown label ends in an ellipsis, three bytes in UTF-8. Read as Latin-1 it would
        // become three wrong characters and never match.
        EXPECT_EQ(a.railLabel(), QString::fromUtf8(r.label));
        EXPECT_EQ(a.tint(), r.tint);
        EXPECT_EQ(a.pulses(), r.pulses);
        EXPECT_EQ(a.isBusy(), r.busy);
    }
}

TEST(SessionActivityLabel, HelperCountComesFromTheFieldThenThePhrase)
{
    struct Row {
        std::optional<qint64> count;
        std::optional<QString> phrase;
        const char* label;
    };
    // A present count wins over the phrase even when it is 0, so 0 with "(9)" gives 0. Without a
    // count the last parenthesised group decides: "(a) then (12)" gives 12, while "(7) then (x)"
    // gives 0 instead of going back to 7. An unclosed "(4" also gives 0.
    const Row rows[] = {
        {2, QString("Waiting on helpers (5)"), "Waiting on helpers (2)"},
        {std::nullopt, QString("Waiting on helpers (5)"), "Waiting on helpers (5)"},
        {std::nullopt, QString("two (a) then (12) helpers"), "Waiting on helpers (12)"},
        {std::nullopt, QString("(7) then (x)"), "Waiting on helpers (0)"},
        {std::nullopt, QString("no count here"), "Waiting on helpers (0)"},
        {std::nullopt, QString("unclosed (4"), "Waiting on helpers (0)"},
        {std::nullopt, std::nullopt, "Waiting on helpers (0)"},
        {0, QString("(9)"), "Waiting on helpers (0)"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(labelActivity(State::waiting_on_helpers, r.phrase, r.count).railLabel(), QString::fromLatin1(r.label))
            << r.phrase.value_or("<none>").toStdString();
}

TEST(SessionActivityLabel, FailedLabelKeepsTheFirstLineUpToTwentyEightCharacters)
{
    const QString twentyEight = QString(28, QLatin1Char('a'));
    const QString twentyNine = QString(29, QLatin1Char('b'));
    // Flags of four code points each: graphemes, not UTF-16 units, are counted.
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"); // FR
    struct Row {
        std::optional<QString> phrase;
        QString label;
    };
    // Empty lines are skipped first and the chosen line is trimmed afterwards. A line of three
    // spaces is therefore chosen, trims to nothing and leaves plain "Failed" without moving on to
    // "later text". At 29 characters the text is cut to 27 plus an ellipsis, 28 in all. The last
    // row splits its literal because the ff after \x0c would otherwise be read as more hex digits.
    const Row rows[] = {
        {std::nullopt, "Failed"},
        {QString(""), "Failed"},
        {QString("\n\n\r\n"), "Failed"},
        {QString("\n\n  word  \nmore"), QString::fromUtf8("Failed · word")},
        {QString("   \nlater text"), "Failed"},
        {QString::fromUtf8("\u2028\u00a0 spaced\u2003\u2029x"), QString::fromUtf8("Failed · spaced")},
        {QString("\tTabbed\t"), QString::fromUtf8("Failed · Tabbed")},
        {twentyEight, QString::fromUtf8("Failed · ") + twentyEight},
        {twentyNine, QString::fromUtf8("Failed · ") + QString(27, QLatin1Char('b')) + QString::fromUtf8("…")},
        {flag.repeated(28), QString::fromUtf8("Failed · ") + flag.repeated(28)},
        {flag.repeated(29), QString::fromUtf8("Failed · ") + flag.repeated(27) + QString::fromUtf8("…")},
        {QString("line one\u0085line two"), QString::fromUtf8("Failed · line one")},
        {QString("\x0b" "vt" "\x0c" "ff"), QString::fromUtf8("Failed · vt")},
    };
    for (const Row& r : rows)
        EXPECT_EQ(labelActivity(State::failed, r.phrase).railLabel(), r.label) << r.phrase.value_or("<none>").toStdString();
}

TEST(SessionActivityLabel, ChatErrorReadsAsCheckingAndUnknownStatesDecodeAsUnknown)
{
    // An error in the chat maps to unknown, not to failed, so the row shows green and still,
    // without the red failure label.
    SessionChatActivity chat;
    chat.state = SessionChatActivity::State::error;
    const SessionActivity fromChat = SessionActivity::fromChat(chat);
    EXPECT_EQ(fromChat.state, State::unknown);
    EXPECT_EQ(fromChat.tint(), Tint::green);
    EXPECT_EQ(fromChat.railLabel(), QString::fromUtf8("Checking…"));
    EXPECT_FALSE(fromChat.pulses());

    // An unrecognised state string is tolerated and reads as unknown, but a missing state or a
    // number in its place throws.
    const SessionActivity future = SessionActivity::fromJson(json::parse(R"({"state":"teleporting"})"));
    EXPECT_EQ(future.railLabel(), QString::fromUtf8("Checking…"));
    EXPECT_THROW(SessionActivity::fromJson(json::parse(R"({"phrase":"x"})")), JsonError);
    EXPECT_THROW(SessionActivity::fromJson(json::parse(R"({"state":3})")), JsonError);
}
