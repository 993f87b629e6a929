/*
 * Checks which route a typed line takes, and how terminal and thinking events are cut down to
 * short preview texts. Two small builders make the events, and the tests pass them singly or as
 * lists to the functions in SessionConversationDisplay. A result of std::nullopt means there is
 * nothing to show, which these checks keep apart from an empty text. Some tests change an event or
 * a list between checks, so their steps must stay in order.
 */
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionConversationInputRoute.h"

#include <gtest/gtest.h>

using namespace tolvane;
namespace D = SessionConversationDisplay;

namespace {

// The ID comes from the first eight characters of the content, so events with the same text, such
// as the two "A" events below, share one ID.
SessionConversationEvent previewTerminal(const QString& content, const QString& source = QStringLiteral("pane"))
{
    SessionConversationEvent e;
    e.eventID = QStringLiteral("t-") + content.left(8);
    e.type = QStringLiteral("assistant.output");
    e.source = source;
    e.content = content;
    return e;
}

// Takes an optional so that a test can tell a thought without content from one with text. The
// event ID keeps its default value.
SessionConversationEvent previewThinking(std::optional<QString> content)
{
    SessionConversationEvent e;
    e.type = QStringLiteral("assistant.thinking");
    e.source = QStringLiteral("native");
    e.content = std::move(content);
    return e;
}

} // namespace

// Leading blanks are skipped, case is ignored and a line break ends the first word just as a space
// does: "  /Model  opus" is looked up as "/model". A command later in the sentence does not count.
TEST(InputRoute, FirstWordDecides)
{
    const QSet<QString> interactive{QStringLiteral("/model"), QStringLiteral("/login")};
    const QList<std::tuple<const char*, QSet<QString>, SessionConversationInputRoute>> cases{
        {"  /Model  opus", interactive, SessionConversationInputRoute::terminalSlash},
        {"/model\nopus", interactive, SessionConversationInputRoute::terminalSlash},
        {"/login", interactive, SessionConversationInputRoute::durableMessage},
        {"/review", interactive, SessionConversationInputRoute::durableMessage},
        {"please /model", interactive, SessionConversationInputRoute::durableMessage},
        {"   ", interactive, SessionConversationInputRoute::durableMessage},
        {"/model", {}, SessionConversationInputRoute::durableMessage},
    };
    for (const auto& [text, set, route] : cases)
        EXPECT_EQ(SessionConversationInputRoutes::route(QString::fromUtf8(text), set), route) << text;
}

TEST(TerminalPreviews, CleaningAndCuts)
{
    // Colour codes, the ruled line and the line of bare digits and semicolons are dropped. What is
    // left is joined with single spaces.
    EXPECT_EQ(D::sanitizeTerminalFallback(QStringLiteral("\x1b[1;32mBuilding\x1b[0m   target\n\n────\n12;34\n  done.")),
              QStringLiteral("Building target done."));
    // A title sequence, a screen clear, a framed number and a rule leave no words, so the result
    // is nullopt.
    EXPECT_EQ(D::sanitizeTerminalFallback(QStringLiteral("\x1b]0;title\x07\x1b[2J│ 42 │\n━━━")), std::nullopt);
    const QString long400 = QString(400, QLatin1Char('a'));
    // 400 characters become 357 plus one ellipsis character, 358 in all.
    EXPECT_EQ(D::sanitizeTerminalFallback(long400), QString(357, QLatin1Char('a')) + QChar(0x2026));

    EXPECT_EQ(D::terminalActivityPreview(previewTerminal(QString(180, QLatin1Char('b')))), QString(180, QLatin1Char('b')));
    // 180 characters still pass whole. One more cuts the text to 177 plus the ellipsis, so a cut
    // preview is shorter than the longest uncut one.
    EXPECT_EQ(D::terminalActivityPreview(previewTerminal(QString(181, QLatin1Char('b')))),
              QString(177, QLatin1Char('b')) + QChar(0x2026));
    EXPECT_EQ(D::terminalActivityPreview(
                  previewTerminal(QStringLiteral("thought for 12s (click or ctrl+o to expand) \u25C6 Reading files"))),
              QStringLiteral("Reading files"));
    // With nothing after the "Thought for" lead, a fixed sentence takes the place of the preview.
    EXPECT_EQ(D::terminalActivityPreview(previewTerminal(QStringLiteral("Thought for 3s (click or ctrl+o to expand)"))),
              QStringLiteral("Terminal activity is available."));
    SessionConversationEvent ordinary = previewTerminal(QStringLiteral("hello"), QStringLiteral("native"));
    EXPECT_EQ(D::terminalSummary(ordinary), std::nullopt);
    // The source stays "native", so it is the type alone that now gives the event a summary.
    ordinary.type = QStringLiteral("tool.activity");
    EXPECT_EQ(D::terminalSummary(ordinary), QStringLiteral("hello"));
}

TEST(TerminalPreviews, Summaries)
{
    // The result keeps the last three updates, so the repeated "A" falls out of it, and count()
    // gives 3 for five events.
    QList<SessionConversationEvent> events{previewTerminal("A"), previewTerminal("A"), previewTerminal("B"), previewTerminal("C"), previewTerminal("D")};
    auto summary = D::terminalActivitySummary(events);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->updates, QStringList({"B", "C", "D"}));
    EXPECT_EQ(summary->latest, QStringLiteral("D"));
    EXPECT_EQ(summary->count(), 3);
    EXPECT_EQ(summary->full, QStringLiteral("D"));

    // An event without content adds no update, so latest stays "D", but full follows the last
    // event and becomes empty.
    SessionConversationEvent empty = previewTerminal("x");
    empty.content.reset();
    events.append(empty);
    summary = D::terminalActivitySummary(events);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->latest, QStringLiteral("D"));
    EXPECT_EQ(summary->full, QString());
    EXPECT_FALSE(D::terminalActivitySummary({previewTerminal("───")}));

    const QString longThought = QStringLiteral("step\n\n") + QString(200, QLatin1Char('t'));
    auto thought = D::thinkingActivitySummary({previewThinking(longThought), previewThinking(QStringLiteral("  late   idea "))});
    ASSERT_TRUE(thought);
    EXPECT_EQ(thought->preview, QStringLiteral("late idea"));
    EXPECT_FALSE(thought->isActive);
    thought = D::thinkingActivitySummary({previewThinking(longThought)});
    ASSERT_TRUE(thought);
    // The line breaks shrink to one space first and the cut comes after: 5 characters of "step "
    // plus 172 make 177, then the ellipsis.
    EXPECT_EQ(thought->preview, QStringLiteral("step ") + QString(172, QLatin1Char('t')) + QChar(0x2026));
    // The last thought decides alone: when it has no content, the earlier text is not used
    // instead.
    EXPECT_FALSE(D::thinkingActivitySummary({previewThinking(QStringLiteral("had text")), previewThinking(std::nullopt)}));
    EXPECT_FALSE(D::thinkingActivitySummary({}));
}
