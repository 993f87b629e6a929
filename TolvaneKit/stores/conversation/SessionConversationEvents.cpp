// The conversation store's list of events: every write of `events` (with
// its revision, metadata and undo projection), prepared histories installed
// in one step, and the merge every batch of rows goes through.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"

namespace tolvane {

// ---- Events and their metadata ------------------------------------------------------

SessionUndoSendProjection SessionConversationStore::undoSendProjection() const
{
    // While the plain flag is set, m_projection holds only an empty placeholder, so readers have
    // to come through here to get the rows.
    if (m_projectionPlain) return SessionUndoSendProjection::plain(m_list.events);
    return m_projection;
}

// Compares against m_list.events, so the new list must already be in place. One unsent id, a
// resume id or a single differing row is enough to have the projection kept in full.
void SessionConversationStore::setProjection(SessionUndoSendProjection projection)
{
    // A plain projection is the list itself: it is not kept twice, so that
    // the list stays unshared and patching its tail costs only the patch.
    const bool plain = projection.unsentEventIDs.isEmpty() && !projection.resumeEventID
                       && projection.events.size() == m_list.events.size() && projection.events == m_list.events;
    m_projectionPlain = plain;
    m_projection = plain ? SessionUndoSendProjection::empty() : std::move(projection);
    Q_EMIT changed(Field::undoSendProjection);
}

void SessionConversationStore::syncResumeEventID()
{
    // A plain projection has no resume id by definition. Call this once the flag and the
    // projection are both settled, or the id of the previous list is published.
    const std::optional<QString> resume = m_projectionPlain ? std::nullopt : m_projection.resumeEventID;
    assign(m_resumeEventID, resume, Field::resumeEventID);
}

// Has to run once after each write of m_list.events. It moves the revision, then either trusts
// metadata the caller has already updated (the fast path) or rebuilds it from the whole list, and
// settles the undo projection in both cases.
void SessionConversationStore::afterEventsWrite(bool listChanged, bool grew)
{
    // Moves before the comparisons below, because callers mark their write with the revision it is
    // about to get. At revision 7 a merge marks 8 and this step reaches 8, so they match; the next
    // unmarked write reaches 9 and is rebuilt in full.
    ++m_contentRevision;
    Q_EMIT changed(Field::contentRevision);
    if (listChanged) Q_EMIT changed(Field::events);
    if (grew) {
        // Only a longer list counts as a new event for the strip; a row changed in place does not
        // move this time.
        m_liveStrip.lastEventAt = now();
        Q_EMIT changed(Field::liveStrip);
    }
    const ConversationEventMetadata& meta = m_list.metadata;
    if (m_fastPathCommitRevision == m_contentRevision) {
        // A prepared history has set its own projection for this revision, so it is not computed a
        // second time.
        if (m_prebuiltUndoRevision != m_contentRevision) {
            if (meta.hasUndoNotice) setProjection(SessionUndoSend::project(m_list.events, now(), true));
            else {
                m_projectionPlain = true;
                m_projection = SessionUndoSendProjection::empty();
                Q_EMIT changed(Field::undoSendProjection);
            }
        }
    } else {
        // An unmarked write may have changed rows anywhere in the list, so the prefix counts as
        // changed and no earlier metadata is reused.
        ++m_prefixMutationGeneration;
        m_list.metadata = ConversationEventMetadata::build(m_list.events);
        // Rows out of order need a projection even when there is no undo notice; only an ordered
        // list without notices is its own projection.
        if (m_list.metadata.hasUndoNotice || !m_list.metadata.eventsAreOrdered) {
            setProjection(SessionUndoSend::project(m_list.events, now(), m_list.metadata.eventsAreOrdered));
        } else {
            m_projectionPlain = true;
            m_projection = SessionUndoSendProjection::empty();
            Q_EMIT changed(Field::undoSendProjection);
        }
    }
    syncResumeEventID();
}

void SessionConversationStore::writeEvents(QList<SessionConversationEvent> events)
{
    // Both comparisons need the old list, so they come before the move. Growth goes by count: five
    // rows replaced by five others change the list but do not grow it.
    const bool listChanged = events != m_list.events;
    const bool grew = events.size() > m_list.events.size();
    m_list.events = std::move(events);
    afterEventsWrite(listChanged, grew);
}

void SessionConversationStore::applyPreparedHistory(const SessionConversationPreparedHistory& prepared)
{
    // The coming write gets revision r + 1. Lookup, undo projection and fast path are all marked
    // with that number, so afterEventsWrite accepts the prepared parts instead of rebuilding them.
    const qint64 r = m_contentRevision;
    m_list.metadata = prepared.metadata;
    // The fast path in afterEventsWrite does not move this counter, so a replaced list has to do
    // it here.
    ++m_prefixMutationGeneration;
    PrebuiltLookup lookup;
    lookup.revision = r + 1;
    lookup.count = prepared.events.size();
    if (!prepared.events.isEmpty() && !prepared.events.last().eventID.isEmpty())
        lookup.lastID = prepared.events.last().eventID;
    lookup.index = prepared.lookupIndex;
    m_prebuiltLookup = std::move(lookup);
    m_prebuiltUndoRevision = r + 1;
    m_fastPathCommitRevision = r + 1;
    const bool listChanged = prepared.events != m_list.events;
    const bool grew = prepared.events.size() > m_list.events.size();
    m_list.events = prepared.events;
    // Follows the list assignment, since setProjection compares the projection with the list now
    // held.
    if (prepared.metadata.hasUndoNotice || !prepared.metadata.eventsAreOrdered) setProjection(prepared.undoSendProjection);
    else {
        m_projectionPlain = true;
        m_projection = SessionUndoSendProjection::empty();
        Q_EMIT changed(Field::undoSendProjection);
    }
    afterEventsWrite(listChanged, grew);
}

// Hands out the prepared index only while it still describes the list. Any later write moves the
// revision and so retires it; count and last id are checked as well, with an empty last id treated
// as none on both sides.
std::optional<SessionConversationLookupIndex> SessionConversationStore::matchingPrebuiltLookupIndex() const
{
    if (!m_prebuiltLookup) return std::nullopt;
    if (m_prebuiltLookup->revision != m_contentRevision) return std::nullopt;
    if (m_prebuiltLookup->count != m_list.events.size()) return std::nullopt;
    std::optional<QString> lastID;
    if (!m_list.events.isEmpty() && !m_list.events.last().eventID.isEmpty()) lastID = m_list.events.last().eventID;
    if (m_prebuiltLookup->lastID != lastID) return std::nullopt;
    return m_prebuiltLookup->index;
}

// Any row whose id is not registered as local counts as the server's, so an empty list or one with
// only outbox bubbles gives false.
bool SessionConversationStore::holdsServerRows() const
{
    for (const SessionConversationEvent& event : m_list.events) {
        if (!m_list.localReceiptEventIDs.contains(event.eventID)) return true;
    }
    return false;
}

// Replaces the server's rows but carries the local ones over. With local rows the result differs
// from what was prepared, so it takes the full write; otherwise the prepared metadata, index and
// projection are used as they are.
void SessionConversationStore::installPrepared(const SessionConversationPreparedHistory& prepared)
{
    QList<SessionConversationEvent> local;
    for (const SessionConversationEvent& event : std::as_const(m_list.events)) {
        if (m_list.localReceiptEventIDs.contains(event.eventID)) local.append(event);
    }
    assign(m_countsArrivals, false, Field::countsArrivals);
    if (!local.isEmpty()) writeEvents(SessionConversationDisplay::merged(prepared.events, local));
    else applyPreparedHistory(prepared);
    assign(m_countsArrivals, true, Field::countsArrivals);
}

// ---- Merge ----------------------------------------------------------------------------

void SessionConversationStore::merge(const QList<SessionConversationEvent>& batch)
{
    if (batch.isEmpty()) return;
    const QSet<QString> outboxIDs = outbox().requestIDs();
    // Arrivals count only once history has loaded, so the rows of a first page are not reported as
    // new messages.
    const ConversationMergeOutcome outcome = ConversationMerge::merge(
        m_list, batch, outboxIDs, m_hasOlderOnServer, m_countsArrivals && m_hasLoadedHistory);
    if (outcome.pendingChanged) Q_EMIT changed(Field::pendingRevisions);
    if (outcome.path != ConversationMergeOutcome::Path::nothing) {
        if (outcome.localIDsChanged) Q_EMIT changed(Field::localReceiptEventIDs);
        if (outcome.arrivals > 0) {
            m_arrivalCount += outcome.arrivals;
            Q_EMIT changed(Field::arrivalCount);
        }
        if (outcome.wroteEvents) {
            // The merge brought the metadata up to date itself.
            m_fastPathCommitRevision = m_contentRevision + 1;
            if (outcome.prefixChanged) ++m_prefixMutationGeneration;
            afterEventsWrite(true, outcome.grew);
        }
        // Comes after the commit above: delivering an outbox entry can drop its bubble, which
        // writes the list again under a further revision and must not use up the fast-path mark.
        reconcileIncoming(outcome.accepted);
    }
    // Stands outside the path check, so a batch that left the list alone still fails its outbox
    // entries.
    for (const auto& failed : outcome.failedOutbox) failOutbox(failed.first, failed.second, true);
}

void SessionConversationStore::applyPendingRevisions()
{
    const QList<SessionConversationEvent> ready = ConversationMerge::takeReadyRevisions(m_list, m_hasOlderOnServer);
    if (ready.isEmpty()) return;
    Q_EMIT changed(Field::pendingRevisions);
    merge(ready);
}

} // namespace tolvane
