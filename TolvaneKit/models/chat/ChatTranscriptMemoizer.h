#pragma once
// What a conversation view's rows are made from, computed once per change of
// its inputs: the lookup index over all events (reused, adopted from the
// store's prebuilt one, brought up to date by its new tail, or rebuilt), the
// window of shown rows, their activity groups, the agent fold plan and the
// places of finished ask-card records. A render with unchanged inputs costs
// two key comparisons and hands back the cached snapshot. One memoizer per
// view, main thread only.

#include "TolvaneKit/models/chat/AgentFoldPlan.h"
#include "TolvaneKit/models/chat/AskCardRecord.h"
#include "TolvaneKit/models/chat/ChatActivityGroups.h"
#include "TolvaneKit/models/chat/ChatTimelineItem.h"
#include "TolvaneKit/models/chat/ChatTranscriptWindow.h"
#include "TolvaneKit/models/chat/HelperMessagesMode.h"
#include "TolvaneKit/models/conversation/SessionUndoSend.h"
#include "TolvaneKit/models/presentation/SessionConversationLookupIndex.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class ChatTranscriptMemoizer {
public:
    struct Snapshot {
        QList<SessionConversationEvent> items;
        bool hasEarlier = false;
        QSet<QString> unsentEventIDs;
        std::optional<QString> latestShownUserMessageID;
        std::optional<QString> latestAllUserMessageID;
        QList<ChatTimelineItem> folded;
        AgentFoldPlan agentPlan;
        AskCardRecordSlotting askSlots;
    };
    struct Result {
        std::shared_ptr<const Snapshot> snapshot;
        const SessionConversationLookupIndex* index = nullptr;
    };
    struct Inputs {
        const QList<SessionConversationEvent>* events = nullptr;
        qint64 contentRevision = 0;
        std::optional<qint64> prefixGeneration;
        std::optional<SessionConversationLookupIndex> prebuiltIndex;
        const SessionUndoSendProjection* undoProjection = nullptr;
        const ChatTranscriptWindow* window = nullptr;
        bool showHelperTraffic = false;
        HelperMessagesMode helperMode = HelperMessagesMode::collapsed;
        bool expandOwnerNarration = false;
        QList<AskCardRecord> askRecords;
        std::function<bool(const SessionConversationEvent&)> isShown;
    };

    /// The lookup index for the list (cached, adopted, updated or rebuilt).
    const SessionConversationLookupIndex& index(const QList<SessionConversationEvent>& events, qint64 revision,
                                                std::optional<qint64> prefixGeneration,
                                                const std::optional<SessionConversationLookupIndex>& prebuiltIndex);
    /// The snapshot and the index; the rows are windowed over the undo
    /// projection's events (the conversation without undo notices).
    Result snapshot(const Inputs& inputs);

    const std::optional<QString>& lastFirstShownID() const { return m_lastFirstShownID; }
    /// How many events the last snapshot folded again (the rest were reused).
    qsizetype refoldedEventCount() const { return m_foldCache.refolded; }
    int indexFullRebuildCount() const { return m_cachedIndex ? m_cachedIndex->fullRebuildCount() : 0; }

private:
    struct IndexKey {
        qint64 contentRevision = 0;
        std::optional<qint64> prefixGeneration;
        qsizetype count = 0;
        std::optional<QString> lastID;
        bool operator==(const IndexKey&) const = default;
    };
    struct SnapshotKey {
        qint64 contentRevision = 0;
        qsizetype undoCount = 0;
        std::optional<QString> undoLastID;
        QSet<QString> unsentEventIDs;
        qsizetype windowLimit = 0;
        std::optional<ChatTranscriptWindow::RowID> frozenOldest;
        bool showHelperTraffic = false;
        HelperMessagesMode helperMode = HelperMessagesMode::collapsed;
        bool expandOwnerNarration = false;
        QStringList askRecordIDs;
        bool operator==(const SnapshotKey&) const = default;
    };

    std::optional<IndexKey> m_cachedIndexKey;
    std::optional<SessionConversationLookupIndex> m_cachedIndex;
    std::optional<SnapshotKey> m_cachedSnapshotKey;
    std::shared_ptr<const Snapshot> m_cachedSnapshot;
    // The activity fold of the last window, by stretches: an appended event
    // folds the newest stretch again, not the whole window.
    ChatActivityGroups::FoldCache m_foldCache;
    std::optional<QString> m_lastFirstShownID;
};

} // namespace tolvane
