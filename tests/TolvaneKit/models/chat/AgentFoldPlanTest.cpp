// Agent messages, page notices and the fold plan in each helper-messages mode.
#include "EventBuilder.h"

#include "TolvaneKit/models/chat/AgentFoldPlan.h"
#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/chat/ReadableMessageCheck.h"
#include "TolvaneKit/models/pages/TolvanePagesHost.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;
using Kind = AgentFoldPlan::Disposition::Kind;

namespace {

// The origin field is what marks this message as an agent's, since its text carries no helper
// marker.
SessionConversationEvent agent(const QString& id, const QString& text = QStringLiteral("helper says hi"))
{
    auto e = make(id, "user.message", "protocol", text);
    e.origin = "agent";
    return e;
}

// Builds a status update: an output that replies to an agent's message. The day tag and the bold
// marks in the text are there so that a test can see them removed from the displayed line.
SessionConversationEvent update(const QString& id, const QString& repliesTo = QStringLiteral("x"))
{
    auto e = output(id, "[Monday] **Done** with it");
    e.replyTo = SessionReplyTo{repliesTo, "agent"};
    return e;
}

ChatTimelineItem item(const SessionConversationEvent& e)
{
    return ChatTimelineItem::event(e);
}

// Wraps the events in a group with no receipts that is not trailing, so the plan tests depend on
// the events alone.
ChatTimelineItem group(QList<SessionConversationEvent> events)
{
    return ChatTimelineItem::group(ChatActivityGroup{std::move(events), {}, false});
}

} // namespace

TEST(AgentMessageFold, Recognition)
{
    // The part before the dash becomes the sender and the text after the closing bracket becomes
    // the body.
    const QString marked = QStringLiteral("[review-bot — helper, not from Vesk] please rerun");
    const auto info = AgentMessageFold::info(owner("m", marked));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sender, "review-bot");
    EXPECT_EQ(info->body, "please rerun");
    EXPECT_FALSE(info->isSystem);
    EXPECT_EQ(info->line(), "review-bot: please rerun");
    // The same marker inside an assistant output is not recognised, so an answer that quotes it
    // stays an answer.
    EXPECT_FALSE(AgentMessageFold::info(output("o", marked)));

    auto notice = owner("n", "[Tolvane helper notice — not from Vesk] done");
    // An empty title must not replace the sender, which for a system notice is "Tolvane".
    notice.fromTitle = "";
    const auto system = AgentMessageFold::info(notice);
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->isSystem);
    EXPECT_EQ(system->sender, "Tolvane");
    EXPECT_EQ(system->icon(), "⚙️");

    auto planner = make("p", "user.message", "helper", "x");
    // The "helper" source is not enough here: with the origin set to "planner", the message is not
    // taken for a helper's.
    planner.origin = "planner";
    EXPECT_FALSE(AgentMessageFold::info(planner));
    EXPECT_FALSE(AgentMessageFold::info(owner("own", "just me")));

    auto helperSource = make("h", "note", "helper", "status");
    helperSource.fromTitle = "Indexer";
    helperSource.fromCLI = "codex";
    const auto fromHelper = AgentMessageFold::info(helperSource);
    ASSERT_TRUE(fromHelper);
    EXPECT_EQ(fromHelper->sender, "Indexer");
    EXPECT_EQ(fromHelper->cli, QString("codex"));

    // Without a title the sender falls back to "Helper". The line starts with "Update: " in place
    // of the sender, and "[Monday]" and the bold marks are gone.
    const auto up = AgentMessageFold::info(update("u"));
    ASSERT_TRUE(up);
    EXPECT_TRUE(up->isUpdate);
    EXPECT_EQ(up->sender, "Helper");
    EXPECT_EQ(up->line(), "Update: Done with it");
}

TEST(AgentMessageFold, PageNoticesAndPreview)
{
    const QString prefix = QStringLiteral("[Tolvane page notice — not from Vesk] ");
    // An address that is accepted as a link: https, the host from webHost() and a page ID of 22
    // characters.
    const QString good = QStringLiteral("https://") + TolvanePagesHost::webHost() + QStringLiteral("/p/ABCDEFGHIJKLMNOPQRSTUV/");
    auto e = make("p", "user.message", "helper-notice", prefix + "Answers saved on \"Trip   plan\" now");
    e.helperNotice = SessionHelperNotice{"", std::nullopt, std::nullopt, std::nullopt, good};
    // The notice is rewritten for display: the quotation marks go, the run of spaces in the title
    // shrinks to one, and the words after the title are replaced by "— Open".
    EXPECT_EQ(AgentMessageFold::pageNoticeText(e), QString("Answers saved on Trip plan — Open"));
    const auto info = AgentMessageFold::info(e);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sender, "Tolvane");
    EXPECT_EQ(info->openURL, QUrl(good));
    // A query string is enough to lose the link. The message is still recognised, so info()
    // returns a value whose openURL is empty, and the same holds for the short page ID below.
    e.helperNotice.mutate().pageUrl = good + "?x=1";
    EXPECT_FALSE(AgentMessageFold::info(e)->openURL);
    e.helperNotice.mutate().pageUrl = QStringLiteral("https://") + TolvanePagesHost::webHost() + "/p/SHORT/";
    EXPECT_FALSE(AgentMessageFold::info(e)->openURL);
    // With the prefix present but the wording unknown, a general text is shown. Without the
    // prefix, as in the next check, there is no notice text at all.
    EXPECT_EQ(AgentMessageFold::pageNoticeText(make("q", "note", "x", prefix + "something else")),
              QString("Tolvane page update"));
    EXPECT_FALSE(AgentMessageFold::pageNoticeText(make("q", "note", "x", "plain")));

    EXPECT_EQ(AgentMessageFold::preview(QString(80, QLatin1Char('a'))), QString(80, QLatin1Char('a')));
    // Once the double space shrinks, the text has 82 characters, over the limit of 80. The cut
    // leaves room for the ellipsis: the first 79 characters end in a space, which is trimmed, so
    // 78 letters remain before "…".
    EXPECT_EQ(AgentMessageFold::preview(QString(78, QLatin1Char('a')) + "  b c"),
              QString(78, QLatin1Char('a')) + "…");
    EXPECT_EQ(AgentMessageFold::preview(" a\n\tb "), "a b");
    EXPECT_EQ(AgentMessageFold::groupLine(3), "3 messages from helpers");
}

TEST(AgentFoldPlan, CollapsedRuns)
{
    const auto A = agent("A"), B = agent("B"), U = update("U"), M = owner("M", "mine");
    const auto G = QList<SessionConversationEvent>{tool("g1"), tool("g2")};

    // The tool group lies between two agent messages, with no update after it. The messages join
    // into one run, shown at A, while the group stays visible outside it. B is skipped because A's
    // run already contains it.
    const AgentFoldPlan plain({item(A), group(G), item(B), item(M)}, HelperMessagesMode::collapsed);
    EXPECT_EQ(plain.disposition(A).kind, Kind::run);
    EXPECT_EQ(ids(plain.disposition(A).events), (QStringList{"A", "B"}));
    EXPECT_EQ(plain.disposition(B).kind, Kind::skip);
    EXPECT_FALSE(plain.activityGroupIsFolded("g1"));
    EXPECT_EQ(plain.disposition(M).kind, Kind::normal);

    // Here the run ends in an update, so the tools between A and U are folded in with them. The
    // output "last" matters: it keeps U from being the newest output, which would take it out of
    // the run.
    const AgentFoldPlan withUpdate({item(A), group(G), item(U), item(M), item(output("last"))},
                                   HelperMessagesMode::collapsed);
    EXPECT_EQ(ids(withUpdate.disposition(A).events), (QStringList{"A", "g1", "g2", "U"}));
    EXPECT_TRUE(withUpdate.activityGroupIsFolded("g1"));
    EXPECT_EQ(withUpdate.disposition(U).kind, Kind::skip);
    EXPECT_TRUE(withUpdate.skipped().contains("g2"));

    // The update that is the newest output shows normally and ends the run.
    const AgentFoldPlan newest({item(A), group(G), item(U), item(M)}, HelperMessagesMode::collapsed);
    // The tools stay in A's run even though U, the update that follows them, is left out of it.
    EXPECT_EQ(ids(newest.disposition(A).events), (QStringList{"A", "g1", "g2"}));
    EXPECT_EQ(newest.disposition(U).kind, Kind::normal);
}

TEST(AgentFoldPlan, HiddenAndExpanded)
{
    const auto A = agent("A");
    auto replying = tool("g1");
    // The reply link ties the group to agent message A, so the group goes away with A in hidden
    // mode. g2 has no link of its own but is skipped as part of the same group.
    replying.replyTo = SessionReplyTo{"A", "agent"};
    const auto U = update("U");
    const QList<ChatTimelineItem> items{item(A), group({replying, tool("g2")}), item(owner("M", "x")), item(U),
                                        item(output("last"))};

    const AgentFoldPlan hidden(items, HelperMessagesMode::hidden);
    EXPECT_EQ(hidden.disposition(A).kind, Kind::skip);
    EXPECT_TRUE(hidden.activityGroupIsFolded("g1"));
    EXPECT_TRUE(hidden.skipped().contains("g2"));
    // An update is not dropped in hidden mode. It starts a run that holds just itself, so the
    // owner can still reach it.
    EXPECT_EQ(hidden.disposition(U).kind, Kind::run);
    EXPECT_EQ(ids(hidden.disposition(U).events), QStringList{"U"});

    // In expanded mode nothing is folded or skipped: the agent message is shown in full and the
    // update as a normal row.
    const AgentFoldPlan expanded(items, HelperMessagesMode::expanded);
    EXPECT_EQ(expanded.disposition(A).kind, Kind::full);
    EXPECT_TRUE(expanded.starts().isEmpty());
    EXPECT_TRUE(expanded.skipped().isEmpty());
    EXPECT_EQ(expanded.disposition(U).kind, Kind::normal);
}

TEST(AgentFoldPlan, ModesAndReadableCheck)
{
    // Profile values are matched by exact case, and an unknown or missing value means collapsed.
    // fromRawValue, checked below, has no such default and returns nothing, so a title such as
    // "Expanded" is not a valid stored value.
    EXPECT_EQ(HelperMessagesModes::fromProfileValue(QString("Hidden")), HelperMessagesMode::collapsed);
    EXPECT_EQ(HelperMessagesModes::fromProfileValue(QString("hidden")), HelperMessagesMode::hidden);
    EXPECT_EQ(HelperMessagesModes::fromProfileValue(std::nullopt), HelperMessagesMode::collapsed);
    EXPECT_FALSE(HelperMessagesModes::fromRawValue("Expanded"));
    EXPECT_EQ(HelperMessagesModes::title(HelperMessagesMode::expanded), "Expanded");
    EXPECT_EQ(HelperMessagesModes::allCases().size(), 3);

    // Three checks that turn auto-loading off: a third argument of 3, where 2 is still accepted
    // below, an empty list, and a false second argument. With 2, a list of tool and agent rows
    // still asks for more, since it has nothing for the owner to read.
    EXPECT_FALSE(ReadableMessageCheck::shouldAutoLoad({tool("t")}, true, 3));
    EXPECT_FALSE(ReadableMessageCheck::shouldAutoLoad({}, true, 0));
    EXPECT_TRUE(ReadableMessageCheck::shouldAutoLoad({tool("t"), agent("a")}, true, 2));
    EXPECT_FALSE(ReadableMessageCheck::shouldAutoLoad({tool("t")}, false, 0));
    EXPECT_TRUE(ReadableMessageCheck::hasReadableMessage({owner("m", "x")}));
    // A status reply is readable only when it is the newest output.
    EXPECT_TRUE(ReadableMessageCheck::hasReadableMessage({update("u")}));
    EXPECT_TRUE(ReadableMessageCheck::hasReadableMessage({update("u1"), update("u2")})); // u2 is the newest
    // Tool rows and agent messages alone are nothing the owner reads.
    EXPECT_FALSE(ReadableMessageCheck::hasReadableMessage({tool("t"), agent("a")}));
    // u1 is not the newest output in this list and the tool row does not count, so the result
    // rests on u2.
    auto newestIsPlain = QList<SessionConversationEvent>{update("u1"), tool("t")};
    newestIsPlain.append(update("u2"));
    newestIsPlain.last().turnNarration = true; // not a status reply: readable output
    EXPECT_TRUE(ReadableMessageCheck::hasReadableMessage(newestIsPlain));
}
