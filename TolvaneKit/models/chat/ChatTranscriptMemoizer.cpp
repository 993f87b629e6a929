/*
 * Builds what a transcript view shows and reuses it while its inputs are unchanged. There are two
 * cached layers: a lookup index over the full event list, and a snapshot of the windowed, filtered
 * and folded rows. Each is guarded by a key of cheap values, such as revisions, counts and last
 * ids, instead of a comparison of whole lists. The index is refreshed first because building a
 * snapshot reads it, and both are returned together.
 */
#include "TolvaneKit/models/chat/ChatTranscriptMemoizer.h"

#include "TolvaneKit/models/chat/ChatActivityGroups.h"

namespace tolvane {

namespace {

bool chatTranscriptMemoizerIsOwnerMessage(const SessionConversationEvent& event)
{
    // An event without an origin counts as the owner's.
    return event.type == QLatin1String("user.message") && (!event.origin || *event.origin == QLatin1String("owner"));
}

std::optional<QString> chatTranscriptMemoizerNewestOwner(const QList<SessionConversationEvent>& events)
{
    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        if (chatTranscriptMemoizerIsOwnerMessage(events[i])) return events[i].eventID;
    }
    return std::nullopt;
}

} // namespace

const SessionConversationLookupIndex&
ChatTranscriptMemoizer::index(const QList<SessionConversationEvent>& events, qint64 revision,
                              std::optional<qint64> prefixGeneration,
                              const std::optional<SessionConversationLookupIndex>& prebuiltIndex)
{
    IndexKey key;
    key.contentRevision = revision;
    key.prefixGeneration = prefixGeneration;
    key.count = events.size();
    if (!events.isEmpty()) key.lastID = events.last().eventID;
    // Events are not compared one by one, so an edit that keeps the count and the last id is
    // noticed only through a new revision or prefix generation.
    if (m_cachedIndexKey == key && m_cachedIndex) return *m_cachedIndex;
    const std::optional<qint64> cachedGeneration =
        m_cachedIndexKey ? m_cachedIndexKey->prefixGeneration : std::optional<qint64>();
    // A prebuilt index is taken only when there is none yet or the prefix generation changed.
    // Otherwise the held index is extended, which spares copying the prebuilt one.
    if (prebuiltIndex && (!m_cachedIndex || prefixGeneration != cachedGeneration)) {
        m_cachedIndex = *prebuiltIndex;
    } else if (!m_cachedIndex) {
        m_cachedIndex.emplace(events);
    } else {
        m_cachedIndex->updateIncrementally(events, prefixGeneration, cachedGeneration);
    }
    // Replaced only now, because the update above needs the generation of the previous key.
    m_cachedIndexKey = key;
    return *m_cachedIndex;
}

ChatTranscriptMemoizer::Result ChatTranscriptMemoizer::snapshot(const Inputs& in)
{
    // Static, so the references below stay valid when an input pointer is null.
    static const QList<SessionConversationEvent> none;
    static const SessionUndoSendProjection emptyProjection;
    static const ChatTranscriptWindow defaultWindow;
    const QList<SessionConversationEvent>& events = in.events ? *in.events : none;
    const SessionUndoSendProjection& projection = in.undoProjection ? *in.undoProjection : emptyProjection;
    const ChatTranscriptWindow& window = in.window ? *in.window : defaultWindow;

    // Runs even when the snapshot is reused, since the result also points at the index. That
    // pointer refers to the cached object, which a later call may update in place.
    const SessionConversationLookupIndex& lookup = index(events, in.contentRevision, in.prefixGeneration, in.prebuiltIndex);

    SnapshotKey key;
    key.contentRevision = in.contentRevision;
    key.undoCount = projection.events.size();
    if (!projection.events.isEmpty()) key.undoLastID = projection.events.last().eventID;
    key.unsentEventIDs = projection.unsentEventIDs;
    key.windowLimit = window.limit();
    key.frozenOldest = window.frozenOldest();
    key.showHelperTraffic = in.showHelperTraffic;
    key.helperMode = in.helperMode;
    key.expandOwnerNarration = in.expandOwnerNarration;
    key.askRecordIDs.reserve(in.askRecords.size());
    for (const AskCardRecord& record : in.askRecords) key.askRecordIDs.append(record.cardId);
    // A hit returns without calling the caller's filter, so whatever the filter depends on has to
    // show in one of the keyed values.
    if (m_cachedSnapshotKey == key && m_cachedSnapshot) return {m_cachedSnapshot, &lookup};

    const QSet<QString>& superseded = lookup.supersededReceipts();
    const auto isShown = [&](const SessionConversationEvent& event) {
        if (in.isShown && !in.isShown(event)) return false;
        // Superseded receipts stay hidden even when the caller's filter accepts them.
        return !superseded.contains(event.eventID);
    };
    // The window works on the projection's events, not on the raw list that was indexed.
    auto latest = window.latest(projection.events, isShown);

    // A fresh object for each rebuild, so holders of an earlier snapshot do not see it change.
    auto snap = std::make_shared<Snapshot>();
    snap->items = std::move(latest.items);
    snap->hasEarlier = latest.hasEarlier;
    snap->unsentEventIDs = projection.unsentEventIDs;
    // Folding must come before the next two steps, which work on the folded rows.
    snap->folded = ChatActivityGroups::fold(snap->items, in.expandOwnerNarration, m_foldCache);
    snap->agentPlan = AgentFoldPlan(snap->folded, in.helperMode);
    snap->askSlots = AskCardRecordSlots::place(in.askRecords, snap->folded);
    snap->latestShownUserMessageID = chatTranscriptMemoizerNewestOwner(snap->items);
    // Equal counts let the index's ready answer stand in for a scan; otherwise the projected list
    // is searched from its end.
    if (projection.events.size() == events.size()) snap->latestAllUserMessageID = lookup.latestOwnerOrNilUserMessageID();
    else snap->latestAllUserMessageID = chatTranscriptMemoizerNewestOwner(projection.events);
    // Read before the snapshot is moved into the cache below, which leaves the local pointer
    // empty.
    m_lastFirstShownID =
        snap->items.isEmpty() ? std::optional<QString>() : std::optional<QString>(snap->items.first().eventID);
    m_cachedSnapshotKey = std::move(key);
    m_cachedSnapshot = std::move(snap);
    return {m_cachedSnapshot, &lookup};
}

} // namespace tolvane
