// Tool-activity groups and their texts.
#include "EventBuilder.h"

#include "TolvaneKit/models/chat/ChatActivityGroups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Turns a folded timeline into strings so that one assertion can compare the whole fold. A group
// becomes its event count, its receipt count and ",t" when it is trailing, and another item
// becomes its event ID: a closed group of two tools and one receipt reads "G(2,1r)". An item
// without a group must hold an event, because eventValue() is dereferenced directly.
QStringList shape(const QList<ChatTimelineItem>& items)
{
    QStringList out;
    for (const auto& item : items) {
        if (const auto* g = item.groupValue())
            out << QStringLiteral("G(%1,%2r%3)").arg(g->events.size()).arg(g->receipts.size()).arg(g->isTrailing ? ",t" : "");
        else out << item.eventValue()->eventID;
    }
    return out;
}

} // namespace

TEST(ActivityGroups, Folding)
{
    EXPECT_TRUE(ChatActivityGroups::fold({}, false).isEmpty());
    EXPECT_EQ(shape(ChatActivityGroups::fold({tool("a"), thinking("b")}, false)), QStringList{"G(2,0r,t)"});
    // The receipt sits between the two tools without splitting them and is counted apart from the
    // steps. The owner message then closes the run, so the group is not trailing.
    EXPECT_EQ(shape(ChatActivityGroups::fold({tool("a"), receiptEvent("r", "held"), tool("b"), owner("m", "x")}, false)),
              (QStringList{"G(2,1r)", "m"}));
    // With no tool or thinking row to attach to, a receipt and an audit note stay rows of their
    // own instead of opening a group.
    EXPECT_EQ(shape(ChatActivityGroups::fold({receiptEvent("r", "held"), make("au", "audit.note", "protocol", "x")}, false)),
              (QStringList{"r", "au"}));
    EXPECT_EQ(shape(ChatActivityGroups::fold({tool("a"), make("au", "audit.x", "protocol", "x"), tool("b")}, false)),
              QStringList{"G(2,1r,t)"});
    // The owner message splits the tools into two groups, and just the second reaches the end of
    // the list, hence ",t" on that one.
    EXPECT_EQ(shape(ChatActivityGroups::fold({tool("a"), owner("m", "x"), tool("b")}, false)),
              (QStringList{"G(1,0r)", "m", "G(1,0r,t)"}));
    // Narration notes: folded in when collapsed, rows of their own when expanded.
    const QList<SessionConversationEvent> turn{owner("q", "go"), output("n1"), tool("t1"), output("n2"), tool("t2"),
                                               output("final")};
    // The four steps are n1, t1, n2 and t2. The turn's last output stays outside as the answer,
    // and because it follows the group, the group is not trailing.
    EXPECT_EQ(shape(ChatActivityGroups::fold(turn, false)), (QStringList{"q", "G(4,0r)", "final"}));
    // Expanded: every narration row, tool rows of the turn included, is a row of its own.
    EXPECT_EQ(shape(ChatActivityGroups::fold(turn, true)), (QStringList{"q", "n1", "t1", "n2", "t2", "final"}));
    // An output outside the narration set closes the run.
    EXPECT_EQ(shape(ChatActivityGroups::fold({tool("a"), output("o"), tool("b")}, false)),
              (QStringList{"G(1,0r)", "o", "G(1,0r,t)"}));
    const auto folded = ChatActivityGroups::fold({tool("a"), tool("b")}, false);
    // The group carries the ID of its first step, which stays the same when later steps join the
    // end of the run.
    EXPECT_EQ(folded[0].id(), "a");
}

TEST(ActivityGroups, ToolNames)
{
    struct Case {
        SessionConversationEvent event;
        const char* name;
    };
    // The name comes from the first line of the tool's text. A "$ " prompt means bash, even behind
    // terminal colour codes, and a word before " · " is lowercased. A lone word is accepted up to
    // 24 characters, so 25 letters fall back to "tool", as do a sentence, a missing text and an
    // empty first line.
    const Case cases[] = {
        {thinking("t"), "thinking"},
        {tool("a", "$ ls -la"), "bash"},
        {tool("a", "\x1b[1m$ make\x1b[0m"), "bash"},
        {tool("a", "Read · src/app"), "read"},
        {tool("a", "CodeMode · run"), "code"},
        {tool("a", "Run tests now"), "tool"},
        {tool("a", QString(25, QLatin1Char('a'))), "tool"},
        {tool("a", QString(24, QLatin1Char('a'))), "aaaaaaaaaaaaaaaaaaaaaaaa"},
        {make("a", "tool.activity"), "tool"},
        {tool("a", "web_search"), "web_search"},
        {tool("a", "\nsecond line"), "tool"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChatActivityGroups::toolName(c.event), QString::fromLatin1(c.name));
}

TEST(ActivityGroups, LabelsAndDurations)
{
    ChatActivityGroup group;
    auto at = [](int s) { return std::optional<QString>(QString::number(1700000000 + s)); };
    for (int i = 0; i < 7; ++i) group.events << tool(QStringLiteral("b%1").arg(i), "$ make", at(i));
    for (int i = 0; i < 3; ++i) group.events << tool(QStringLiteral("r%1").arg(i), "Read · x", at(10 + i));
    // The steps run from second 0 to second 65, which gives the "1m 5s" in the label, and 7 + 3 +
    // 2 steps give its 12. Outputs are counted under "note".
    group.events << output("n1", "note", at(20)) << output("n2", "note", at(65));
    EXPECT_EQ(ChatActivityGroups::label(group), "12 steps · bash 7 · read 3 · note 2 · 1m 5s");

    ChatActivityGroup ties;
    for (int i = 0; i < 3; ++i) ties.events << tool(QStringLiteral("a%1").arg(i), "bash · x");
    for (int i = 0; i < 3; ++i) ties.events << tool(QStringLiteral("b%1").arg(i), "read · x");
    ties.events << tool("g", "grep · x");
    // Equal counts are ordered by name, which the next label shows more clearly: note was added
    // last but lands between bash and read.
    EXPECT_EQ(ChatActivityGroups::label(ties), "7 steps · bash 3 · read 3 · grep 1");
    for (int i = 0; i < 3; ++i) ties.events << output(QStringLiteral("n%1").arg(i));
    // The label names three tools at the most. The single grep drops out of the list but still
    // counts among the 10 steps.
    EXPECT_EQ(ChatActivityGroups::label(ties), "10 steps · bash 3 · note 3 · read 3");

    // The two times are 1.9 seconds apart, too short to be shown. At exactly 2 seconds, set below,
    // the duration appears.
    ChatActivityGroup quick{{tool("a", "x", QString("100.0")), tool("b", "x", QString("101.9"))}, {}, false};
    EXPECT_EQ(ChatActivityGroups::label(quick), "2 steps · x 2");
    quick.events[1].at = QString("102.0");
    EXPECT_EQ(ChatActivityGroups::label(quick), "2 steps · x 2 · 2s");
    // The second step is now earlier than the first, and the elapsed time stops at zero instead of
    // going negative.
    quick.events[1].at = QString("90");
    EXPECT_EQ(quick.elapsed(), 0.0);

    struct Case {
        double seconds;
        const char* text;
    };
    // Fractions are cut, not rounded, and a zero smaller unit is left out. From one hour on,
    // seconds are dropped, so 3659 seconds (1 h 0 min 59 s) reads "1h".
    const Case durations[] = {{0, "0s"},       {59, "59s"},      {59.9, "59s"}, {60, "1m"},    {61, "1m 1s"},
                              {3599, "59m 59s"}, {3600, "1h"},  {3659, "1h"},  {3660, "1h 1m"}, {7500, "2h 5m"}};
    for (const Case& c : durations) EXPECT_EQ(ChatActivityGroups::duration(c.seconds), QString::fromLatin1(c.text));

    ChatActivityGroup one{{make("x", "tool.activity")}, {}, true};
    EXPECT_EQ(ChatActivityGroups::workingLabel(one), "Working · 1 step");
    // The preview is the text of the last step, c. The group above has one step without text, so
    // its label ends after the count.
    ChatActivityGroup reading{{tool("a"), tool("b"), tool("c", "Reading src/main.c")}, {}, true};
    EXPECT_EQ(ChatActivityGroups::workingLabel(reading), "Working · 3 steps · Reading src/main.c");
    // A preview of 100 characters is cut to 60, with no ellipsis added.
    ChatActivityGroup longPreview{{tool("a", QString(100, QLatin1Char('z')))}, {}, true};
    EXPECT_EQ(ChatActivityGroups::workingLabel(longPreview), "Working · 1 step · " + QString(60, QLatin1Char('z')));
}

// Elapsed seconds come from server times: 1e30 used to reach the integer cast
// unchecked ("-9223372036854775808s", undefined behaviour). Out-of-range and
// non-finite values are clamped, as the working indicator clamps them.
TEST(ChatActivityGroups, DurationsFromOutOfRangeSecondsAreClamped)
{
    const QString most = ChatActivityGroups::duration(9e15);
    EXPECT_EQ(most, "2500000000000h");
    // 9.3e18 lies just above the largest signed 64-bit integer, about 9.22e18. Finite values that
    // are too large give the same text as 9e15 seconds (9e15 / 3600 = 2.5e12 hours), while
    // infinity gives "0s".
    for (double seconds : {1e30, 1e308, std::numeric_limits<double>::infinity(), 9.3e18})
        EXPECT_EQ(ChatActivityGroups::duration(seconds), std::isinf(seconds) ? QStringLiteral("0s") : most) << seconds;
    EXPECT_EQ(ChatActivityGroups::duration(std::numeric_limits<double>::quiet_NaN()), "0s");
    EXPECT_EQ(ChatActivityGroups::duration(-1e30), "0s");

    // Through a group whose step times are far apart.
    ChatActivityGroup far{{tool("a", "x", QString("1")), tool("b", "x", QString("1e30"))}, {}, false};
    // A minus sign would be the mark of an overflowed cast, so its absence is checked and not the
    // exact text.
    EXPECT_FALSE(ChatActivityGroups::label(far).contains(QLatin1Char('-')));
}
