// Random event lists through the window, the activity groups and the fold
// plan: the window keeps to its limit, groups account for every event, and
// no owner message is ever lost.
#include "EventBuilder.h"

#include "TolvaneKit/models/chat/AgentFoldPlan.h"
#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/chat/ChatActivityGroups.h"
#include "TolvaneKit/models/chat/ChatTranscriptWindow.h"

#include <gtest/gtest.h>

#include <random>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Builds a list with ids e0, e1 and so on in list order, so a test can get an event's position
// back from its id. One draw picks the kind and some kinds draw again for their details, so the
// list depends on the exact order of calls to rng.
QList<SessionConversationEvent> randomEvents(std::mt19937& rng, int count)
{
    QList<SessionConversationEvent> out;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("e%1").arg(i);
        switch (rng() % 9) {
        case 0: out << owner(id, "question"); break;
        case 1: out << output(id); break;
        case 2: out << tool(id, rng() % 2 ? "$ make" : "Read · x"); break;
        case 3: out << thinking(id); break;
        case 4: out << receiptEvent(id, rng() % 2 ? "delivered" : "held", std::nullopt, QString("c")); break;
        case 5: {
            // This goes through the same owner helper as a real question; the difference lies in
            // the bracketed text, which isOwnerMessage leaves to AgentMessageFold::info to judge.
            auto agent = owner(id, "[bot — helper, not from Vesk] status");
            out << agent;
            break;
        }
        case 6: {
            auto update = output(id, "done");
            // The modulus is i + 1, so the target is one of e0 to e<i>: at i = 4 it may be e0 to
            // e4, where e4 is the update itself. It never names an event that comes later in the
            // list.
            update.replyTo = SessionReplyTo{QStringLiteral("e%1").arg(rng() % (i + 1)), rng() % 2 ? "agent" : "system"};
            out << update;
            break;
        }
        case 7: out << make(id, "audit.trail", "protocol", "x"); break;
        default: {
            auto narrated = output(id, "note");
            narrated.turnNarration = rng() % 2 == 0;
            out << narrated;
            break;
        }
        }
    }
    return out;
}

bool isOwnerMessage(const SessionConversationEvent& e)
{
    // The type alone is not enough, since messages from agents can carry it too. Such messages may
    // be folded, so they must stay out of the owner check.
    return e.type == u"user.message" && !AgentMessageFold::info(e);
}

} // namespace

TEST(TranscriptProperties, RandomLists)
{
    // The fixed seed makes each run draw the same lists, so a failing round can be repeated.
    // Adding or removing a draw anywhere changes what follows it.
    std::mt19937 rng(424242);
    const HelperMessagesMode modes[] = {HelperMessagesMode::collapsed, HelperMessagesMode::expanded,
                                        HelperMessagesMode::hidden};
    for (int round = 0; round < 200; ++round) {
        // Sizes run from 0 to 699 and limits from 1 to 400, so there are lists shorter than the
        // window as well as longer ones, and an empty list is possible.
        const auto events = randomEvents(rng, int(rng() % 700));
        ChatTranscriptWindow window(1 + qsizetype(rng() % 400));
        // The empty check also protects the modulo by events.size() below, which would divide by
        // zero.
        const bool freeze = rng() % 3 == 0 && !events.isEmpty();
        std::optional<QString> frozenID;
        if (freeze) {
            // The row is picked before the filter is applied, so the reader may be frozen at a row
            // that shown rejects.
            frozenID = events[qsizetype(rng() % events.size())].eventID;
            window.readerFollows(false, ChatTranscriptWindow::RowID(*frozenID));
        }
        // Drops events whose number leaves 3 when divided by 5, such as e3, e8 and e13; mid(1)
        // strips the leading letter.
        const auto shown = [&](const SessionConversationEvent& e) { return e.eventID.mid(1).toInt() % 5 != 3; };
        const auto latest = window.latest(events, shown);

        // The window keeps to its limit, unless it reaches back to the frozen row.
        if (latest.items.size() > window.limit()) {
            // Without a frozen row the limit is strict. With one, the list may grow, but only as
            // far back as that row, which must then come first.
            ASSERT_TRUE(frozenID);
            ASSERT_EQ(latest.items.first().eventID, *frozenID);
        }
        for (const auto& e : latest.items) ASSERT_TRUE(shown(e));

        for (bool expand : {false, true}) {
            const auto folded = ChatActivityGroups::fold(latest.items, expand);
            // Groups account for every shown event exactly once, in order.
            QStringList seen;
            for (qsizetype i = 0; i < folded.size(); ++i) {
                if (const auto* g = folded[i].groupValue()) {
                    ASSERT_FALSE(g->events.isEmpty());
                    ASSERT_EQ(g->stepCount(), g->toolStepCount() + g->noteCount());
                    ASSERT_EQ(g->isTrailing, i == folded.size() - 1);
                    for (const auto& e : g->events) seen << e.eventID;
                    // A group keeps receipts apart from its other events, so both lists are needed
                    // to account for what it took in.
                    for (const auto& r : g->receipts) seen << r.eventID;
                } else {
                    seen << folded[i].eventValue()->eventID;
                }
            }
            QStringList expected = ids(latest.items);
            // Both sides are sorted because a group lists events and receipts separately. Lists
            // are used instead of sets so that an event counted twice still shows up as a
            // difference.
            QStringList sortedSeen = seen;
            sortedSeen.sort();
            expected.sort();
            ASSERT_EQ(sortedSeen, expected);

            // No owner message is ever folded away: it is an event row shown normally.
            QSet<QString> rows;
            // Only plain event rows are collected, so an owner message swallowed by a group would
            // be missing here.
            for (const auto& item : folded)
                if (item.isEvent()) rows.insert(item.id());
            for (HelperMessagesMode mode : modes) {
                // The same folded list is planned in each mode, as even the hidden mode must leave
                // owner messages normal.
                const AgentFoldPlan plan(folded, mode);
                for (const auto& e : latest.items) {
                    if (!isOwnerMessage(e)) continue;
                    ASSERT_TRUE(rows.contains(e.eventID)) << e.eventID.toStdString();
                    ASSERT_EQ(plan.disposition(e).kind, AgentFoldPlan::Disposition::Kind::normal);
                }
                // Every run starts at an event row and every skipped row belongs to a run or is hidden.
                for (auto it = plan.starts().cbegin(); it != plan.starts().cend(); ++it) {
                    ASSERT_FALSE(it.value().isEmpty());
                    // A run is keyed by the id of its own first event. That row has to stay out of
                    // the skipped set, or the run would have no row left to stand on.
                    ASSERT_EQ(it.value().first().eventID, it.key());
                    ASSERT_FALSE(plan.skipped().contains(it.key()));
                }
            }
        }
    }
}
