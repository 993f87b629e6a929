/*
 * Merges batches of conversation events into the list a session shows and keeps the lookup
 * metadata in step with it. `merge` folds revisions into their base events, filters outbox
 * receipts, then tries the cheapest path first: nothing changed, changes in place and at the tail,
 * and last a full merge with rebuilt metadata. The paths rely on `state.metadata` describing
 * `state.events` exactly, so neither may be changed alone. Revisions whose base is not loaded wait
 * in the state until `takeReadyRevisions` releases them. The remaining functions choose the rows
 * for a cached copy, when to save it, and whether another page is announced.
 */
#include "TolvaneKit/models/conversation/ConversationMerge.h"

#include "TolvaneKit/models/chat/SessionConversationChronology.h"
#include "TolvaneKit/models/chat/SessionHelperTraffic.h"
#include "TolvaneKit/models/conversation/SessionUndoSend.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include <QtCore/QTimeZone>

#include <cmath>

namespace tolvane {

namespace {

// An event without an origin also qualifies; only the origin "agent" is ruled out.
bool conversationMergeIsOwnerSendCandidate(const SessionConversationEvent& event)
{
    return event.type == QLatin1String("user.message") && event.origin != QStringLiteral("agent");
}

// Rounds to the nearest millisecond instead of cutting off: 1.0006 seconds becomes 1001 ms, not
// 1000.
QDateTime conversationMergeDate(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

bool conversationMergeHasRevision(const SessionConversationEvent& event)
{
    return event.revisionOf && !event.revisionOf->isEmpty();
}

} // namespace

// Computes everything in one pass over the list. `lastDatedEventSeconds` is the time of the last
// dated row by position, not the largest time: for 10, undated, 8 it ends at 8 and
// `eventsAreOrdered` is false.
ConversationEventMetadata ConversationEventMetadata::build(const QList<SessionConversationEvent>& events)
{
    ConversationEventMetadata out;
    out.eventIndexByID.reserve(events.size());
    double last = -std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < events.size(); ++i) {
        const SessionConversationEvent& event = events.at(i);
        // The first row of a repeated ID keeps the entry, and rows with an empty ID are not
        // indexed at all.
        if (!event.eventID.isEmpty() && !out.eventIndexByID.contains(event.eventID)) out.eventIndexByID.insert(event.eventID, i);
        if (const std::optional<double> seconds = ConversationMerge::eventSeconds(event)) {
            if (*seconds < last) out.eventsAreOrdered = false;
            last = *seconds;
            out.lastDatedEventSeconds = *seconds;
            // The strict comparison keeps the earlier row when two sends have the same time. The
            // largest time wins even if the list is out of order.
            if (conversationMergeIsOwnerSendCandidate(event)
                && (!out.latestOwnerSend || *seconds > out.latestOwnerSendSeconds)) {
                out.latestOwnerSendSeconds = *seconds;
                out.latestOwnerSend = SessionConversationOwnerSend{event.eventID, conversationMergeDate(*seconds)};
            }
        }
        if (!out.hasUndoNotice && SessionUndoSend::isUndoNotice(event)) out.hasUndoNotice = true;
    }
    return out;
}

namespace ConversationMerge {

std::optional<double> eventSeconds(const SessionConversationEvent& event)
{
    return SessionConversationChronology::seconds(event);
}

// Returns the batch with each revision replaced by the event folded onto its base. Batch order is
// kept, and revisions that have to wait are left out of the result and stored in
// `state.pendingRevisions`.
QList<SessionConversationEvent> foldRevisions(const QList<SessionConversationEvent>& batch,
                                              ConversationListState& state, bool hasOlderOnServer,
                                              bool* pendingChanged)
{
    bool anyRevision = false;
    for (const SessionConversationEvent& event : batch) {
        if (conversationMergeHasRevision(event)) {
            anyRevision = true;
            break;
        }
    }
    if (!anyRevision) return batch;

    QList<SessionConversationEvent> out;
    out.reserve(batch.size());
    QHash<QString, qsizetype> outIndex;
    const auto append = [&](SessionConversationEvent event) {
        // A later event with the same ID overwrites the entry, so the next revision builds on the
        // newest copy in this batch.
        if (!event.eventID.isEmpty()) outIndex.insert(event.eventID, out.size());
        out.append(std::move(event));
    };
    for (const SessionConversationEvent& event : batch) {
        if (!conversationMergeHasRevision(event)) {
            append(event);
            continue;
        }
        const QString& baseID = *event.revisionOf;
        if (baseID == event.eventID) {
            // A revision naming itself is an ordinary event (it never waits).
            append(event);
            continue;
        }
        const SessionConversationEvent* base = nullptr;
        // The batch is searched before the list because its copy of the base is the more recent
        // one.
        if (const auto it = outIndex.constFind(baseID); it != outIndex.constEnd()) {
            base = &out.at(*it);
        } else if (const auto jt = state.metadata.eventIndexByID.constFind(baseID);
                   jt != state.metadata.eventIndexByID.constEnd() && *jt >= 0 && *jt < state.events.size()) {
            base = &state.events.at(*jt);
        }
        // The base may still arrive with an older page, so the revision waits under the base's ID.
        // `pendingChanged` reports this even if the list itself stays as it was.
        if (!base && hasOlderOnServer) {
            state.pendingRevisions[baseID].append(event);
            if (pendingChanged) *pendingChanged = true;
            continue;
        }
        // With no older rows left to load the base cannot turn up, so the revision stands as an
        // event of its own.
        if (!base) {
            append(event);
            continue;
        }
        SessionConversationEvent folded = event.folded(*base);
        append(std::move(folded));
    }
    return out;
}

// Returns false for a receipt that answers a message still in the outbox, which keeps it out of
// the list. `failure` is written only when such a receipt reports a failed delivery, and then
// pairs the outbox ID with the message to show.
bool passesOutboxReceiptFilter(const SessionConversationEvent& event, const QSet<QString>& outboxIDs,
                               std::optional<QPair<QString, QString>>* failure)
{
    if (event.type != QLatin1String("input.receipt")) return true;
    // A receipt that names a user event stays in the list whatever the outbox holds.
    if (event.userEventID && !event.userEventID->isEmpty()) return true;
    std::optional<QString> receiptID;
    // The ID inside the receipt takes precedence over the one on the event.
    if (event.receipt && event.receipt->clientEventID) receiptID = event.receipt->clientEventID;
    else receiptID = event.clientEventID;
    if (!receiptID || !outboxIDs.contains(*receiptID)) return true;
    // The status is compared without regard to case. The message falls back from the receipt's
    // error to the event's content and then to a fixed sentence.
    if (failure && event.receipt && event.receipt->status.toLower() == QLatin1String("failed")) {
        QString message;
        if (event.receipt->error) message = *event.receipt->error;
        else if (event.content) message = *event.content;
        else message = QStringLiteral("The message was not delivered.");
        *failure = qMakePair(*receiptID, message);
    }
    return false;
}

// True only if each event equals the row already stored under its ID, so a repeated poll costs
// lookups and comparisons but no write. Events without an ID, revisions and local receipts cannot
// be settled this way and leave the decision to the later paths.
bool allIncomingUnchanged(const QList<SessionConversationEvent>& batch, const ConversationListState& state)
{
    if (batch.isEmpty() || state.events.size() < batch.size()) return false;
    for (const SessionConversationEvent& event : batch) {
        if (event.revisionOf || event.eventID.isEmpty()) return false;
        if (state.localReceiptEventIDs.contains(event.eventID)) return false;
        const auto it = state.metadata.eventIndexByID.constFind(event.eventID);
        if (it == state.metadata.eventIndexByID.constEnd()) return false;
        if (*it < 0 || *it >= state.events.size()) return false;
        if (!(state.events.at(*it) == event)) return false;
    }
    return true;
}

// Tells whether an event counts as a newly arrived reply. `metadata` must still describe the list
// before the merge, since an ID that is already indexed is not new.
bool isArrival(const SessionConversationEvent& event, const ConversationEventMetadata& metadata, bool listHasEmptyID)
{
    // Events with an empty ID cannot be looked up, so one counts as new only if the list has no
    // such row yet.
    const bool isNew = event.eventID.isEmpty() ? !listHasEmptyID : !metadata.eventIndexByID.contains(event.eventID);
    if (!isNew) return false;
    if (event.type != QLatin1String("assistant.output") && !event.isFailedTurn()) return false;
    if (event.source == QLatin1String("pane") || event.source == QLatin1String("terminal")
        || event.source == QLatin1String("transcript"))
        return false;
    return !SessionHelperTraffic::isHelperTraffic(event);
}

// Handles a batch that only replaces rows where they stand or adds rows at the end. All checks
// come before the first write, so when it returns false both `state` and `outcome` are untouched
// and `merge` can go on to the full merge.
bool applyIncrementalTailMerge(ConversationListState& state, const QList<SessionConversationEvent>& batch,
                               bool countArrivals, ConversationMergeOutcome& outcome)
{
    // Local receipts need the split that the full merge does, and a list out of time order gives
    // no reliable end to append to.
    if (!state.localReceiptEventIDs.isEmpty() || !state.metadata.eventsAreOrdered) return false;
    const qsizetype oldCount = state.events.size();
    QHash<qsizetype, SessionConversationEvent> replacements;
    QList<SessionConversationEvent> appended;
    QHash<QString, qsizetype> appendedIndex;
    double lastTime = state.metadata.lastDatedEventSeconds.value_or(-std::numeric_limits<double>::infinity());

    for (const SessionConversationEvent& event : batch) {
        if (event.eventID.isEmpty()) return false;
        if (const auto it = state.metadata.eventIndexByID.constFind(event.eventID);
            it != state.metadata.eventIndexByID.constEnd()) {
            const qsizetype p = *it;
            if (p < 0 || p >= oldCount) return false;
            const auto rt = replacements.constFind(p);
            // If the batch repeats an ID, the later copy is checked against the earlier one, and
            // the last copy is the one written.
            const SessionConversationEvent& current = rt != replacements.constEnd() ? *rt : state.events.at(p);
            // A row whose time appears, disappears or changes might belong at another position, so
            // it cannot be replaced in place.
            if (current.at.has_value() != event.at.has_value()) return false;
            if (current.at && *current.at != *event.at) return false;
            // A changed user message goes to the full merge. This also keeps `latestOwnerSend`
            // valid, because the code below updates it from appended rows only.
            if ((current.type == QLatin1String("user.message") || event.type == QLatin1String("user.message"))
                && !(current == event))
                return false;
            replacements.insert(p, event);
        } else if (const auto at = appendedIndex.constFind(event.eventID); at != appendedIndex.constEnd()) {
            appended[*at] = event;
        } else {
            appendedIndex.insert(event.eventID, appended.size());
            appended.append(event);
        }
    }

    for (const SessionConversationEvent& event : std::as_const(appended)) {
        const std::optional<double> seconds = eventSeconds(event);
        if (!seconds) continue;
        // New rows must not go back in time. After a last time of 100, rows at 100 and 101 are
        // accepted, but a row at 99 ends this path. Undated rows are passed over.
        if (*seconds < lastTime) return false;
        lastTime = *seconds;
    }

    QList<QPair<qsizetype, SessionConversationEvent>> changed;
    for (auto it = replacements.constBegin(); it != replacements.constEnd(); ++it) {
        if (!(state.events.at(it.key()) == it.value())) changed.append(qMakePair(it.key(), it.value()));
    }
    // From here on the path cannot be refused any more. A batch whose rows all equal the stored
    // ones returns true without setting `wroteEvents`.
    outcome.path = ConversationMergeOutcome::Path::tail;
    if (appended.isEmpty() && changed.isEmpty()) return true;

    // Counting has to come before the new IDs enter the index, or no event would look new. The
    // false argument holds because an empty ID in the batch has already ended this path.
    if (countArrivals) {
        for (const SessionConversationEvent& event : batch) {
            if (isArrival(event, state.metadata, false)) ++outcome.arrivals;
        }
    }
    for (const auto& change : std::as_const(changed)) {
        // A change to the last old row does not count as a prefix change. With 10 old rows,
        // replacing position 9 leaves the flag alone, while position 8 sets it.
        if (change.first < oldCount - 1) outcome.prefixChanged = true;
    }

    ConversationEventMetadata& meta = state.metadata;
    for (qsizetype i = 0; i < appended.size(); ++i) {
        const SessionConversationEvent& event = appended.at(i);
        if (!meta.hasUndoNotice && SessionUndoSend::isUndoNotice(event)) meta.hasUndoNotice = true;
        if (conversationMergeIsOwnerSendCandidate(event)) {
            if (const std::optional<double> seconds = eventSeconds(event);
                seconds && (!meta.latestOwnerSend || *seconds > meta.latestOwnerSendSeconds)) {
                meta.latestOwnerSendSeconds = *seconds;
                meta.latestOwnerSend = SessionConversationOwnerSend{event.eventID, conversationMergeDate(*seconds)};
            }
        }
        // The entries are written ahead of the rows, so the append below must keep this order:
        // with 10 old rows the new ones get 10, 11 and so on. Replaced rows keep both position and
        // ID and need no new entry.
        meta.eventIndexByID.insert(event.eventID, oldCount + i);
    }
    // Without any dated row the time is still minus infinity, and the field is left as it was.
    if (lastTime != -std::numeric_limits<double>::infinity()) meta.lastDatedEventSeconds = lastTime;

    // In place: the list is written where it changed and grows at its end,
    // so a patched reply or a few new rows cost the batch, not the history.
    for (const auto& change : std::as_const(changed)) state.events[change.first] = change.second;
    state.events.append(appended);
    outcome.wroteEvents = true;
    outcome.grew = !appended.isEmpty();
    return true;
}

ConversationMergeOutcome merge(ConversationListState& state, const QList<SessionConversationEvent>& batch,
                               const QSet<QString>& outboxIDs, bool hasOlderOnServer, bool countArrivals)
{
    ConversationMergeOutcome outcome;
    const QList<SessionConversationEvent> folded = foldRevisions(batch, state, hasOlderOnServer, &outcome.pendingChanged);
    outcome.accepted.reserve(folded.size());
    for (const SessionConversationEvent& event : folded) {
        std::optional<QPair<QString, QString>> failure;
        if (passesOutboxReceiptFilter(event, outboxIDs, &failure)) outcome.accepted.append(event);
        else if (failure) outcome.failedOutbox.append(*failure);
    }
    // Even with nothing to add, the outcome can carry failed outbox messages and the pending flag,
    // so the caller has to read those too.
    if (outcome.accepted.isEmpty()) return outcome;

    if (allIncomingUnchanged(outcome.accepted, state)) {
        outcome.path = ConversationMergeOutcome::Path::unchanged;
        return outcome;
    }
    if (applyIncrementalTailMerge(state, outcome.accepted, countArrivals, outcome)) return outcome;

    outcome.path = ConversationMergeOutcome::Path::general;
    QSet<QString> acceptedIDs;
    acceptedIDs.reserve(outcome.accepted.size());
    for (const SessionConversationEvent& event : std::as_const(outcome.accepted)) acceptedIDs.insert(event.eventID);

    QList<SessionConversationEvent> kept;
    QList<SessionConversationEvent> base;
    // Local receipt rows are taken out of the base first. One whose ID is in the batch is dropped
    // in favour of the incoming event, and the others are merged back in afterwards.
    if (state.localReceiptEventIDs.isEmpty()) {
        base = state.events;
    } else {
        base.reserve(state.events.size());
        for (const SessionConversationEvent& event : std::as_const(state.events)) {
            if (!state.localReceiptEventIDs.contains(event.eventID)) base.append(event);
            else if (!acceptedIDs.contains(event.eventID)) kept.append(event);
        }
    }
    QList<SessionConversationEvent> merged = SessionConversationDisplay::merged(base, outcome.accepted);
    if (!kept.isEmpty()) merged = SessionConversationDisplay::merged(merged, kept);
    if (!state.localReceiptEventIDs.isEmpty()) {
        // An ID the batch has delivered is no longer local, and this is recorded even if the
        // merged list turns out equal to the old one.
        for (const QString& id : std::as_const(acceptedIDs)) {
            if (state.localReceiptEventIDs.remove(id)) outcome.localIDsChanged = true;
        }
    }
    // Both the scan for an empty ID and the count need the old list and its metadata, so they run
    // before the replacement below.
    if (countArrivals) {
        bool listHasEmptyID = false;
        for (const SessionConversationEvent& event : std::as_const(state.events)) {
            if (event.eventID.isEmpty()) {
                listHasEmptyID = true;
                break;
            }
        }
        for (const SessionConversationEvent& event : std::as_const(outcome.accepted)) {
            if (isArrival(event, state.metadata, listHasEmptyID)) ++outcome.arrivals;
        }
    }
    if (merged != state.events) {
        // The sizes are compared before the move, which gives up the contents of `merged`.
        outcome.grew = merged.size() > state.events.size();
        state.events = std::move(merged);
        state.metadata = ConversationEventMetadata::build(state.events);
        outcome.wroteEvents = true;
        // The full merge does not track which rows moved, so any difference is reported as a
        // prefix change.
        outcome.prefixChanged = true;
    }
    return outcome;
}

// Hands over the waiting revisions whose base is now in the list, or all of them once the server
// has no older rows. They leave the state here, so the caller has to merge them or they are lost.
QList<SessionConversationEvent> takeReadyRevisions(ConversationListState& state, bool hasOlderOnServer)
{
    QList<SessionConversationEvent> ready;
    if (state.pendingRevisions.isEmpty()) return ready;
    // The keys are gathered first because `take` would disturb the container while it is being
    // walked.
    QStringList keys;
    for (auto it = state.pendingRevisions.constBegin(); it != state.pendingRevisions.constEnd(); ++it) {
        if (!hasOlderOnServer || state.metadata.eventIndexByID.contains(it.key())) keys.append(it.key());
    }
    for (const QString& key : std::as_const(keys)) ready.append(state.pendingRevisions.take(key));
    return ready;
}

// Returns at most `copyRowLimit` of the newest rows in list order, without local receipts. Walking
// from the end means that skipped local rows do not use up the limit.
QList<SessionConversationEvent> serverRowsForCache(const QList<SessionConversationEvent>& events,
                                                   const QSet<QString>& localReceiptEventIDs)
{
    if (localReceiptEventIDs.isEmpty() && events.size() <= copyRowLimit) return events;
    QList<SessionConversationEvent> rows;
    rows.reserve(std::min(events.size(), copyRowLimit));
    for (qsizetype i = events.size() - 1; i >= 0 && rows.size() < copyRowLimit; --i) {
        if (!localReceiptEventIDs.contains(events.at(i).eventID)) rows.append(events.at(i));
    }
    // The rows were collected newest first, so they are turned back into list order.
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// The order of the tests matters: `force` beats everything, unchanged content is never saved
// otherwise, and the first save does not wait for the throttle. Waiting exactly `copyThrottleMs`
// is enough.
bool shouldSaveCopy(bool force, const QDateTime& now, const std::optional<QDateTime>& savedAt, qint64 savedRevision,
                    qint64 contentRevision)
{
    if (force) return true;
    if (savedRevision == contentRevision) return false;
    if (!savedAt) return true;
    return savedAt->msecsTo(now) >= copyThrottleMs;
}

// A `next` equal to the current cursor does not count as more, since following it would lead to
// the same place again.
bool announcesMore(const std::optional<QString>& next, bool hasMore, const std::optional<QString>& cursor)
{
    return next && hasMore && (!cursor || *cursor != *next);
}

} // namespace ConversationMerge
} // namespace tolvane
