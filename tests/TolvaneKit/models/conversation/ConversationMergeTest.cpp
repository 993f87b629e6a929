/*
 * Checks how incoming batches of conversation events are merged into a ConversationListState. The
 * helpers build events at fixed offsets from one epoch second, and stateOf pairs a list with
 * metadata built from that same list. Each merge changes the state in place and returns an
 * outcome, so the tests look at both: the path taken and its flags on one side, the events,
 * metadata and local ids on the other. Revisions whose base is absent may be held back in the
 * state; takeReadyRevisions hands them out later and the caller has to merge them again.
 */
#include "TolvaneKit/models/conversation/ConversationMerge.h"
#include "TolvaneKit/models/conversation/SessionUndoSend.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tolvane;

namespace {

// The offset counts from 1,800,000,000 in UTC, so the text does not depend on the machine's time
// zone and at(41) differs from at(40) by exactly one second.
QString at(int second)
{
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + second, Qt::UTC).toString(Qt::ISODate);
}

// The defaults describe an agent reply from the native source, the kind of event that counts as an
// arrival. Tests override only the property they are about.
SessionConversationEvent ev(const QString& id, int second, const QString& type = QStringLiteral("assistant.output"),
                            const QString& content = QStringLiteral("text"))
{
    SessionConversationEvent e;
    e.eventID = id;
    e.at = at(second);
    e.type = type;
    e.source = QStringLiteral("native");
    e.content = content;
    return e;
}

// The revision has an id and a time of its own and points at the event it replaces through
// revisionOf. Once folded, the row keeps the base's id and takes the content given here.
SessionConversationEvent revision(const QString& id, const QString& base, int second, const QString& content)
{
    SessionConversationEvent e = ev(id, second, QStringLiteral("assistant.output"), content);
    e.revisionOf = base;
    return e;
}

// Metadata is built from the same events, so a merge starts from a consistent state. Local ids and
// pending revisions start out empty; a test that edits the events afterwards has to rebuild the
// metadata itself.
ConversationListState stateOf(const QList<SessionConversationEvent>& events)
{
    ConversationListState s;
    s.events = events;
    s.metadata = ConversationEventMetadata::build(events);
    return s;
}

// Ten-second gaps make positions easy to predict: history(5) runs from e0 at second 0 to e4 at
// second 40, so second 50 lands after the end and second 5 falls between e0 and e1.
QList<SessionConversationEvent> history(int count)
{
    QList<SessionConversationEvent> out;
    for (int i = 0; i < count; ++i) out.append(ev(QStringLiteral("e%1").arg(i), i * 10));
    return out;
}

} // namespace

// One list covers several rules at once: history fills indexes 0 to 2, then come o1, o2, o3 and m
// at 3 to 6, with times that never go backwards.
TEST(ConversationMetadata, OnePassRules)
{
    QList<SessionConversationEvent> events = history(3);
    SessionConversationEvent owner = ev("o1", 40, "user.message");
    SessionConversationEvent sameTime = ev("o2", 40, "user.message");
    SessionConversationEvent system = ev("o3", 50, "user.message");
    // The origin does not stop this event from being the latest owner send, since its second 50
    // beats the 40 of o1 and o2. It does stop the notice text from setting hasUndoNotice.
    system.origin = QStringLiteral("system");
    system.content = SessionUndoSend::notice; // a system notice text is no undo notice
    SessionConversationEvent millis = ev("m", 0);
    // This time is a bare number in milliseconds, not ISO text. It has to come out as
    // 1,800,000,060 seconds, ten seconds after o3; otherwise the last dated time would be wrong by
    // a factor of a thousand.
    millis.at = QString::number((1'800'000'000LL + 60) * 1000);
    events << owner << sameTime << system << millis;
    const ConversationEventMetadata meta = ConversationEventMetadata::build(events);
    EXPECT_TRUE(meta.eventsAreOrdered) << "milliseconds read as the same seconds";
    EXPECT_DOUBLE_EQ(*meta.lastDatedEventSeconds, 1'800'000'060.0);
    ASSERT_TRUE(meta.latestOwnerSend);
    EXPECT_EQ(meta.latestOwnerSend->id, "o3") << "an owner message from the system counts";
    EXPECT_FALSE(meta.hasUndoNotice);
    EXPECT_EQ(meta.eventIndexByID.value("o2"), 4);

    // Both messages are at second 40, so a later event must be strictly newer to take over as the
    // latest owner send.
    const ConversationEventMetadata tie = ConversationEventMetadata::build({owner, sameTime});
    EXPECT_EQ(tie.latestOwnerSend->id, "o1") << "equal times keep the earlier one";
    // With no owner message the time is minus infinity, which compares as earlier than any real
    // send time.
    EXPECT_EQ(ConversationEventMetadata::build({}).latestOwnerSendSeconds, -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(ConversationEventMetadata::build({ev("a", 10), ev("b", 5)}).eventsAreOrdered);
}

// Each batch is merged into the same five events to show which path it takes. The tail path
// handles equal, grown or appended events near the end; anything that could disturb the time order
// goes through the general path.
TEST(ConversationMerge, PathsOfABatch)
{
    struct Case {
        const char* name;
        QList<SessionConversationEvent> batch;
        // The path, wrote and prefixChanged are checked separately because they vary
        // independently: the tail path appears below both with and without a changed prefix.
        ConversationMergeOutcome::Path path;
        bool wrote;
        bool prefixChanged;
    };
    const QList<SessionConversationEvent> base = history(5);
    SessionConversationEvent grownLast = base.last();
    grownLast.content = QStringLiteral("text and more");
    // This is e3 at index 3, with e4 still after it. The content patch stays on the tail path but
    // reports a changed prefix, unlike the same kind of patch on e4.
    SessionConversationEvent grownSecondLast = base.at(3);
    grownSecondLast.content = QStringLiteral("changed");
    // Moving e4 from second 40 to 41 would leave it last, yet a different time text on a known id
    // is enough to leave the tail path.
    SessionConversationEvent movedTime = base.last();
    movedTime.at = at(41);
    // Second 100 is well past the end of the list, so the empty id alone sends this event to the
    // general path.
    SessionConversationEvent emptyID = ev("", 100);
    // Two events may share second 50 and still be appended, because times only have to be
    // non-decreasing. In "going back in time" both 60 and 55 are later than the list's last 40, so
    // it is the order inside the batch that rules out the tail path. An exact repeat of e2 to e4
    // writes nothing.
    const QList<Case> cases = {
        {"equal tail", {base.at(2), base.at(3), base.at(4)}, ConversationMergeOutcome::Path::unchanged, false, false},
        {"growing last reply", {grownLast}, ConversationMergeOutcome::Path::tail, true, false},
        {"patch before the tail", {grownSecondLast}, ConversationMergeOutcome::Path::tail, true, true},
        {"append", {ev("n1", 50), ev("n2", 50)}, ConversationMergeOutcome::Path::tail, true, false},
        {"same id twice appends once", {ev("n1", 50), ev("n1", 51, "assistant.output", "later")},
         ConversationMergeOutcome::Path::tail, true, false},
        {"time text changed", {movedTime}, ConversationMergeOutcome::Path::general, true, true},
        {"empty id", {emptyID}, ConversationMergeOutcome::Path::general, true, true},
        {"going back in time", {ev("n1", 60), ev("n2", 55)}, ConversationMergeOutcome::Path::general, true, true},
        {"before the last time", {ev("old", 5)}, ConversationMergeOutcome::Path::general, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The merge writes into the state, so each case needs a fresh one; otherwise an earlier
        // batch would change which path a later one takes.
        ConversationListState state = stateOf(base);
        // The arguments after the batch are the outbox ids, whether older history exists beyond
        // the list, and whether new replies are counted as arrivals.
        const ConversationMergeOutcome out = ConversationMerge::merge(state, c.batch, {}, false, true);
        EXPECT_EQ(out.path, c.path);
        EXPECT_EQ(out.wroteEvents, c.wrote);
        EXPECT_EQ(out.prefixChanged, c.prefixChanged);
        // Whatever the path, the metadata describes the list and the list is in time order.
        EXPECT_EQ(state.metadata, ConversationEventMetadata::build(state.events));
        EXPECT_TRUE(state.metadata.eventsAreOrdered);
    }

    // The table shows only the path and the flags, so this repeats the duplicate-id batch to see
    // the rows: five plus one makes six, and the second copy's content wins.
    ConversationListState twice = stateOf(base);
    ConversationMerge::merge(twice, {ev("n1", 50), ev("n1", 51, "assistant.output", "later")}, {}, false, true);
    ASSERT_EQ(twice.events.size(), 6);
    EXPECT_EQ(twice.events.last().content, "later");
}

// The same kind of edit on an agent reply at the end takes the tail path. For an owner message the
// general merge is required, even though the id, time and position are unchanged.
TEST(ConversationMerge, ChangedOwnerMessageTakesTheGeneralMerge)
{
    QList<SessionConversationEvent> base = history(3);
    base.append(ev("u1", 40, "user.message", "hello"));
    ConversationListState state = stateOf(base);
    SessionConversationEvent edited = base.last();
    edited.content = QStringLiteral("hello again");
    const ConversationMergeOutcome out = ConversationMerge::merge(state, {edited}, {}, false, true);
    EXPECT_EQ(out.path, ConversationMergeOutcome::Path::general);
    EXPECT_EQ(state.events.last().content, "hello again");
}

// A local row is one whose id is in localReceiptEventIDs. It has to survive merges that do not
// mention it, and it stops being local once a batch brings an event with its id.
TEST(ConversationMerge, LocalRowsSurviveUntilTheServerSendsTheirId)
{
    ConversationListState state = stateOf(history(3));
    SessionConversationEvent bubble = ev("outbox-c1", 25, "user.message", "mine");
    // The bubble at second 25 belongs after e2 at second 20. Inserting it by hand bypasses the
    // merge, so the metadata must be rebuilt and the id registered before the next call.
    state.events.insert(3, bubble);
    state.metadata = ConversationEventMetadata::build(state.events);
    state.localReceiptEventIDs.insert("outbox-c1");

    // n1 at second 30 is later than everything in the list and would otherwise be a plain append.
    // Afterwards the order is e0, e1, e2, outbox-c1, n1.
    ConversationMergeOutcome out = ConversationMerge::merge(state, {ev("n1", 30)}, {}, false, true);
    EXPECT_EQ(out.path, ConversationMergeOutcome::Path::general) << "local rows make the tail path decline";
    EXPECT_TRUE(state.localReceiptEventIDs.contains("outbox-c1"));
    ASSERT_EQ(state.events.size(), 5);
    EXPECT_EQ(state.events.at(3).eventID, "outbox-c1") << "placed again by time";

    // The echo reuses the bubble's id and time, so it replaces the row at index 3 instead of
    // adding a sixth one, and localIDsChanged tells the caller that the local set shrank.
    SessionConversationEvent echoed = bubble;
    echoed.content = QStringLiteral("mine, from the server");
    out = ConversationMerge::merge(state, {echoed}, {}, false, true);
    EXPECT_TRUE(out.localIDsChanged);
    EXPECT_FALSE(state.localReceiptEventIDs.contains("outbox-c1"));
    EXPECT_EQ(state.events.at(3).content, "mine, from the server");
}

// A receipt for a message still in the outbox stays out of the list, and a failed one also yields
// the client id and a text to show. The filter is tested directly first, then through merge.
TEST(ConversationMerge, OutboxReceiptFilter)
{
    const QSet<QString> outbox{QStringLiteral("c1")};
    // The event itself always carries c1, while the receipt exists only when a status is given.
    // That lets r7 prove that the event's own client id is enough to match the outbox.
    const auto receiptEvent = [](const QString& id, std::optional<QString> status, std::optional<QString> error,
                                 std::optional<QString> content) {
        SessionConversationEvent e = ev(id, 100, "input.receipt");
        e.content = content;
        e.clientEventID = QStringLiteral("c1");
        if (status) {
            SessionConversationReceipt r;
            r.clientEventID = QStringLiteral("c1");
            r.status = *status;
            r.error = error;
            e.receipt = r;
        }
        return e;
    };
    struct Case {
        const char* name;
        SessionConversationEvent event;
        bool passes;
        // The expected failure text, or nullopt when the filter must leave the failure unset.
        // Staying out of the list does not imply a failure, as the "sending" case shows.
        std::optional<QString> failure;
    };
    // With a user event id set, even a failed receipt for c1 passes into the list and reports no
    // failure.
    SessionConversationEvent withUser = receiptEvent("r5", QStringLiteral("failed"), {}, {});
    withUser.userEventID = QStringLiteral("u1");
    SessionConversationEvent otherID = receiptEvent("r6", QStringLiteral("failed"), {}, {});
    // Both the receipt's id and the event's id are changed, because leaving c1 in either place
    // would make the case ambiguous.
    otherID.receipt.mutate().clientEventID = QStringLiteral("c9");
    otherID.clientEventID = QStringLiteral("c9");
    // The failure text comes from the receipt's error first, then the event's content, then a
    // fixed sentence. r2 has both "disk full" and "c", so it proves the order, and its "FAILED"
    // shows that the status is compared without regard to case.
    const QList<Case> cases = {
        {"sending receipt stays out", receiptEvent("r1", QStringLiteral("sending"), {}, {}), false, std::nullopt},
        {"failed with error", receiptEvent("r2", QStringLiteral("FAILED"), QStringLiteral("disk full"), QStringLiteral("c")),
         false, QStringLiteral("disk full")},
        {"failed with content", receiptEvent("r3", QStringLiteral("failed"), {}, QStringLiteral("no session")), false,
         QStringLiteral("no session")},
        {"failed with nothing", receiptEvent("r4", QStringLiteral("failed"), {}, {}), false,
         QStringLiteral("The message was not delivered.")},
        {"no receipt, client id in the outbox", receiptEvent("r7", {}, {}, {}), false, std::nullopt},
        {"user event id present", withUser, true, std::nullopt},
        {"id not in the outbox", otherID, true, std::nullopt},
        {"not a receipt", ev("x", 100, "user.message"), true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a failure from one case cannot leak into the next; the
        // pair holds the client id and then the text.
        std::optional<QPair<QString, QString>> failure;
        EXPECT_EQ(ConversationMerge::passesOutboxReceiptFilter(c.event, outbox, &failure), c.passes);
        EXPECT_EQ(failure.has_value(), c.failure.has_value());
        if (failure && c.failure) {
            EXPECT_EQ(failure->first, "c1");
            EXPECT_EQ(failure->second, *c.failure);
        }
    }
    // Both receipts are filtered out, so the merge has nothing left to do and the two rows stay.
    // Only r4 is reported, because r1 is merely sending.
    ConversationListState state = stateOf(history(2));
    const ConversationMergeOutcome out = ConversationMerge::merge(
        state, {receiptEvent("r1", QStringLiteral("sending"), {}, {}), receiptEvent("r4", QStringLiteral("failed"), {}, {})},
        outbox, false, true);
    EXPECT_EQ(out.path, ConversationMergeOutcome::Path::nothing);
    EXPECT_EQ(state.events.size(), 2);
    ASSERT_EQ(out.failedOutbox.size(), 1);
}

// Counts what a reader would see as a new reply: agent output and failed turns, but not pane
// copies, other errors, owner messages or events already in the list.
TEST(ConversationMerge, Arrivals)
{
    const QList<SessionConversationEvent> base = history(2);
    SessionConversationEvent pane = ev("p", 100);
    pane.source = QStringLiteral("pane");
    // Both error events have the same type and time and differ only in code, so it is the code
    // that decides whether an error counts.
    SessionConversationEvent failedTurn = ev("f", 100, "error");
    failedTurn.code = QStringLiteral("turn_failed");
    SessionConversationEvent otherError = ev("g", 100, "error");
    otherError.code = QStringLiteral("other");
    struct Case {
        const char* name;
        QList<SessionConversationEvent> batch;
        bool counting;
        qint64 arrivals;
    };
    const QList<Case> cases = {
        {"new reply", {ev("n", 100)}, true, 1},
        {"terminal pane copy", {pane}, true, 0},
        {"failed turn", {failedTurn}, true, 1},
        {"other error", {otherError}, true, 0},
        {"owner message", {ev("u", 100, "user.message")}, true, 0},
        {"re-delivered", {base.last()}, true, 0},
        {"not counting", {ev("n", 100)}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversationListState state = stateOf(base);
        // Only the last argument differs between the "new reply" and "not counting" cases, so the
        // same event gives 1 and then 0.
        EXPECT_EQ(ConversationMerge::merge(state, c.batch, {}, false, c.counting).arrivals, c.arrivals);
    }
}

// Follows a revision through each situation: base in the list, base in the same batch, base still
// to come, base that never comes, and a revision that names itself.
TEST(ConversationMerge, RevisionsFoldAndWaitForTheirBase)
{
    // A revision of an event in the list replaces it in place.
    ConversationListState state = stateOf(history(3));
    // r1 is dated second 50 but e1 keeps its place at index 1. The row also keeps its own id and
    // records r1 in revisionEventIDs.
    ConversationMerge::merge(state, {revision("r1", "e1", 50, "revised")}, {}, false, true);
    ASSERT_EQ(state.events.size(), 3);
    EXPECT_EQ(state.events.at(1).eventID, "e1");
    EXPECT_EQ(state.events.at(1).content, "revised");
    EXPECT_TRUE(state.events.at(1).revisionEventIDs.contains("r1"));

    // [base, revision] of a new base: one row with the base's id.
    ConversationListState fresh = stateOf(history(1));
    ConversationMerge::merge(fresh, {ev("b", 20), revision("r2", "b", 21, "second")}, {}, false, true);
    ASSERT_EQ(fresh.events.size(), 2);
    EXPECT_EQ(fresh.events.last().eventID, "b");
    EXPECT_EQ(fresh.events.last().content, "second");

    // A revision without its base waits while older history exists...
    ConversationListState waiting = stateOf(history(2));
    // The fourth argument says older history exists, so the base may still turn up. The revision
    // is held and the list stays at two rows; taking ready revisions now returns nothing.
    ConversationMergeOutcome out = ConversationMerge::merge(waiting, {revision("r3", "old", 30, "late")}, {}, true, true);
    EXPECT_TRUE(out.pendingChanged);
    EXPECT_EQ(waiting.events.size(), 2);
    EXPECT_TRUE(ConversationMerge::takeReadyRevisions(waiting, true).isEmpty());
    // ...until the base arrives with an older page.
    ConversationMerge::merge(waiting, {ev("old", 0)}, {}, true, false);
    // Now that "old" is in the list its revision is handed out. Taking it does not fold it: the
    // caller has to pass it to merge again, as the next step does.
    const QList<SessionConversationEvent> ready = ConversationMerge::takeReadyRevisions(waiting, true);
    ASSERT_EQ(ready.size(), 1);
    ConversationMerge::merge(waiting, ready, {}, true, true);
    // Looked up by id because "old" and e0 are both at second 0, so its index is not something
    // this test should rely on.
    const auto folded = std::find_if(waiting.events.begin(), waiting.events.end(),
                                     [](const SessionConversationEvent& e) { return e.eventID == "old"; });
    ASSERT_NE(folded, waiting.events.end());
    EXPECT_EQ(folded->content, "late");
    EXPECT_TRUE(waiting.pendingRevisions.isEmpty());

    // With no older history left, a held revision is shown as it is.
    ConversationListState orphan = stateOf(history(1));
    ConversationMerge::merge(orphan, {revision("r4", "gone", 30, "orphan")}, {}, true, true);
    // Passing false means no base can arrive any more, so r4 is released without one. The merge
    // after it also passes false, otherwise the revision would be held again.
    const QList<SessionConversationEvent> released = ConversationMerge::takeReadyRevisions(orphan, false);
    ConversationMerge::merge(orphan, released, {}, false, true);
    EXPECT_EQ(orphan.events.last().eventID, "r4");

    // A revision naming itself is an ordinary event.
    ConversationListState self = stateOf(history(1));
    // Older history is said to exist here, which would hold an ordinary revision with a missing
    // base. Since the base is the event itself, there is nothing to wait for.
    ConversationMerge::merge(self, {revision("s", "s", 30, "own")}, {}, true, true);
    EXPECT_EQ(self.events.last().eventID, "s");
}

// Every arrival order of the same batches (events, their revisions and
// re-deliveries) ends in one list.
TEST(ConversationMerge, EveryArrivalOrderGivesOneList)
{
    // Batch 1 revises "a" from batch 0, batch 3 revises "c" from batch 1, and batch 4 delivers "b"
    // a second time. Those links are the only limits on the order; the other batches can move
    // freely.
    QList<QList<SessionConversationEvent>> batches;
    batches.append({ev("a", 10), ev("b", 20)});
    batches.append({ev("c", 30), revision("a2", "a", 31, "a revised")});
    batches.append({ev("d", 40, "user.message", "question")});
    batches.append({revision("c2", "c", 41, "c revised"), ev("e", 50)});
    batches.append({ev("b", 20), ev("f", 60)});

    // Starts from an empty state each time, so the result depends on nothing but the order of the
    // batches.
    auto run = [&](const QList<int>& order) {
        ConversationListState state;
        for (int i : order) ConversationMerge::merge(state, batches.at(i), {}, false, true);
        return state;
    };
    // Revisions whose base arrives later are shown as their own rows when no
    // older history exists; so the orders compared here keep each base before
    // its revision (the order the server guarantees) and vary everything else.
    QList<int> order{0, 1, 2, 3, 4};
    // The first permitted order supplies the reference and all later ones are compared with it.
    std::optional<QList<SessionConversationEvent>> expected;
    int orders = 0;
    // next_permutation reaches all 120 orders only when it starts from ascending order. A continue
    // in a do-while jumps to the condition, so skipped orders still advance to the next one.
    do {
        const auto pos = [&](int b) { return order.indexOf(b); };
        if (pos(0) > pos(1)) continue; // "a" before its revision
        if (pos(1) > pos(3)) continue; // "c" before its revision
        ++orders;
        const ConversationListState state = run(order);
        EXPECT_EQ(state.metadata, ConversationEventMetadata::build(state.events));
        if (!expected) expected = state.events;
        else EXPECT_EQ(state.events, *expected) << "order " << order[0] << order[1] << order[2] << order[3] << order[4];
    } while (std::next_permutation(order.begin(), order.end()));
    // Batches 0, 1 and 3 must keep their relative order, which one in six permutations does: 120 /
    // 6 = 20. The count guards against a condition that skips too much.
    EXPECT_EQ(orders, 20);
    ASSERT_TRUE(expected);
    // Eight different ids arrive, but a2 and c2 fold into their bases, leaving a to f. By time,
    // "a" is at index 0 and "c" at index 2.
    ASSERT_EQ(expected->size(), 6);
    EXPECT_EQ(expected->at(0).content, "a revised");
    EXPECT_EQ(expected->at(2).content, "c revised");

    // With older history on the server, revisions may also come before their
    // base: they wait and fold once it arrives, in every order.
    std::optional<QList<SessionConversationEvent>> withOlder;
    // The second loop compares all 120 orders, so it too must begin at the ascending one.
    std::sort(order.begin(), order.end());
    do {
        ConversationListState state;
        for (int i : order) {
            ConversationMerge::merge(state, batches.at(i), {}, true, true);
            // Ready revisions are collected after each batch, since any batch may have brought a
            // missing base. If batch 3 comes first, c2 waits until batch 1 adds "c", and is then
            // folded by the extra merge.
            const QList<SessionConversationEvent> ready = ConversationMerge::takeReadyRevisions(state, true);
            if (!ready.isEmpty()) ConversationMerge::merge(state, ready, {}, true, true);
        }
        if (!withOlder) withOlder = state.events;
        else EXPECT_EQ(state.events, *withOlder);
    } while (std::next_permutation(order.begin(), order.end()));
    // Holding revisions back and folding them later must end in the same list as receiving each
    // base first.
    EXPECT_EQ(*withOlder, *expected);
}

TEST(ConversationMerge, RowsOfTheSavedCopy)
{
    const QList<SessionConversationEvent> five = history(5);
    EXPECT_EQ(ConversationMerge::serverRowsForCache(five, {}), five);
    const QList<SessionConversationEvent> big = history(400);
    // Long lists are cut to their newest rows: from e0 to e399 the copy keeps e99 to e399, which
    // is 301 rows. The five-row list above is returned whole.
    const QList<SessionConversationEvent> rows = ConversationMerge::serverRowsForCache(big, {});
    ASSERT_EQ(rows.size(), 301);
    EXPECT_EQ(rows.first().eventID, "e99");
    QList<SessionConversationEvent> withLocal = history(3);
    withLocal.append(ev("outbox-x", 100, "user.message"));
    // Rows named in the local id set are left out, so only what the server sent goes into the
    // copy.
    const QList<SessionConversationEvent> server = ConversationMerge::serverRowsForCache(withLocal, {"outbox-x"});
    EXPECT_EQ(server, history(3));
}

// A save happens when forced, or when the content has changed and at least three seconds have
// passed since the last save. The current revision is 7 in all cases.
TEST(ConversationMerge, SaveThrottle)
{
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    struct Case {
        const char* name;
        bool force;
        qint64 afterMs;
        std::optional<QDateTime> savedAt;
        qint64 savedRevision;
        bool save;
    };
    // The forced case saves after 10 ms with nothing changed, so force overrides both other
    // checks. A matching revision 7 blocks saving even after a minute, and the limit is inclusive:
    // 2999 ms is too soon, 3000 ms is enough.
    const QList<Case> cases = {
        {"forced", true, 10, t0, 7, true},
        {"nothing changed", false, 60'000, t0, 7, false},
        {"never saved", false, 0, std::nullopt, -1, true},
        {"too soon", false, 2999, t0, 3, false},
        {"three seconds", false, 3000, t0, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConversationMerge::shouldSaveCopy(c.force, t0.addMSecs(c.afterMs), c.savedAt, c.savedRevision, 7), c.save);
    }
}
