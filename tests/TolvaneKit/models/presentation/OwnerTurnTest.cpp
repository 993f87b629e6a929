// Owner-turn narration, turn outputs and provider activity texts.
#include "../chat/EventBuilder.h"

#include "TolvaneKit/models/presentation/SessionOwnerTurn.h"
#include "TolvaneKit/models/presentation/SessionProviderActivity.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

SessionConversationEvent replyTo(SessionConversationEvent e, const QString& target, const QString& origin)
{
    e.replyTo = SessionReplyTo{target, origin};
    return e;
}

QSet<QString> narration(const QList<SessionConversationEvent>& events)
{
    return SessionOwnerTurn::narrationGroupEventIDs(events);
}

} // namespace

TEST(OwnerTurn, NarrationExamples)
{
    EXPECT_EQ(narration({owner("q1", "hi"), output("A"), output("B"), owner("q2", "next")}), QSet<QString>{"A"});
    EXPECT_EQ(narration({owner("q", "hi"), output("A"), thinking("T"), tool("U"), output("B")}),
              (QSet<QString>{"A", "T", "U"}));
    EXPECT_TRUE(narration({owner("q", "hi"), output("A")}).isEmpty());
    EXPECT_TRUE(narration({owner("q", "hi"), thinking("T"), output("A"), owner("q2", "x")}).isEmpty());

    // Two different replies to the same owner message: the first becomes narration.
    auto r1 = replyTo(output("R1"), "q", "owner");
    auto r2 = replyTo(output("R2"), "q", "owner");
    EXPECT_TRUE(narration({owner("q", "hi"), r1, r2}).contains("R1"));
    EXPECT_FALSE(narration({owner("q", "hi"), r1, r2}).contains("R2"));
    // A newer copy of a reply that is already narration is narration too.
    auto narrated = r1;
    narrated.turnNarration = true;
    auto r1copy = replyTo(output("R1b"), "q", "owner");
    r1copy.revisionOf = "R1";
    const auto withCopy = narration({owner("q", "hi"), narrated, r1copy, output("Z")});
    EXPECT_TRUE(withCopy.contains("R1"));
    EXPECT_TRUE(withCopy.contains("R1b"));
    // A different reply arriving after R2 makes R2 narration instead.
    EXPECT_TRUE(narration({owner("q", "hi"), r1, r2, r1copy, output("Z")}).contains("R2"));

    // turnNarration outside any turn, unless it is the last output.
    auto flagged = output("N");
    flagged.turnNarration = true;
    EXPECT_EQ(narration({flagged, output("last")}), QSet<QString>{"N"});
    EXPECT_TRUE(narration({flagged}).isEmpty());

    // A helper input after two outputs closes the turn there.
    auto helper = make("H", "user.message", "protocol", "from a helper");
    helper.origin = "agent";
    EXPECT_EQ(narration({owner("q", "hi"), output("A"), output("B"), helper, output("C"), output("D")}),
              QSet<QString>{"A"});
    // An output that answers another agent is an input row and closes the turn.
    auto toAgent = replyTo(output("X"), "h1", "agent");
    EXPECT_TRUE(SessionOwnerTurn::isInputRow(toAgent));
    EXPECT_EQ(narration({owner("q", "hi"), output("A"), output("B"), toAgent, output("C")}), QSet<QString>{"A"});
    // A revision of an earlier output is not collected again.
    auto revision = output("A2");
    revision.revisionOf = "A";
    EXPECT_TRUE(narration({owner("q", "hi"), output("A"), revision, owner("q2", "x")}).isEmpty());
}

TEST(OwnerTurn, Outputs)
{
    const auto q = owner("q", "hi");
    auto revised = output("A2", "better");
    revised.revisionOf = "A";
    const QList<SessionConversationEvent> events{q, output("A"), tool("t"), output("B"), revised};
    const auto idle = SessionOwnerTurn::outputs(q, events, true);
    EXPECT_TRUE(idle.closed);
    EXPECT_EQ(ids(idle.events), (QStringList{"A2", "B"})); // the revision replaces A in place
    EXPECT_FALSE(SessionOwnerTurn::outputs(q, events, false).closed);
    EXPECT_TRUE(SessionOwnerTurn::outputs(q, events + QList{owner("q2", "x")}, false).closed);
    const auto missing = SessionOwnerTurn::outputs(owner("zz", "x"), events, true);
    EXPECT_TRUE(missing.events.isEmpty());
    EXPECT_FALSE(missing.closed);
    EXPECT_FALSE(SessionOwnerTurn::outputs(q, {q}, true).closed);
}

TEST(ProviderActivity, Texts)
{
    const auto t = thinking("t", QString(300, QLatin1Char('x')));
    EXPECT_EQ(SessionProviderActivity::preview(t), QString(140, QLatin1Char('x')));
    EXPECT_EQ(SessionProviderActivity::preview(tool("u", "  a\n\n b\tc  ")), "a b c");
    EXPECT_EQ(SessionProviderActivity::preview(make("n", "tool.activity")), "");
    EXPECT_EQ(SessionProviderActivity::title(t), "Thinking");
    EXPECT_EQ(SessionProviderActivity::title(tool("u")), "Tool activity");
    EXPECT_TRUE(SessionProviderActivity::isExpandable(tool("u")));
    EXPECT_FALSE(SessionProviderActivity::isExpandable(output("o")));
}
