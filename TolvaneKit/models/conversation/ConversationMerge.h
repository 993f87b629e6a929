#pragma once
// How a batch of conversation events enters a session's ordered list: the
// folding of revisions (with the revisions that wait for their base), the
// store's own outbox receipts that stay out, the check that nothing changed,
// the in-place tail merge and the general merge, the arrival count, and the
// metadata kept with the list. Also the rows of the saved copy and its
// throttle. Pure; the conversation store runs them on the main thread, the
// tests and benchmarks anywhere.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <limits>
#include <optional>

namespace tolvane {

/// The newest owner message: its id and time.
struct SessionConversationOwnerSend {
    QString id;
    QDateTime at;
    bool operator==(const SessionConversationOwnerSend&) const = default;
};

/// What the store keeps derived from its event list, so that views never scan it.
struct ConversationEventMetadata {
    /// Event id to the position of its first occurrence (empty ids absent).
    QHash<QString, qsizetype> eventIndexByID;
    /// The dated events never go back in time.
    bool eventsAreOrdered = true;
    std::optional<double> lastDatedEventSeconds;
    bool hasUndoNotice = false;
    std::optional<SessionConversationOwnerSend> latestOwnerSend;
    double latestOwnerSendSeconds = -std::numeric_limits<double>::infinity();

    /// One pass over `events`.
    static ConversationEventMetadata build(const QList<SessionConversationEvent>& events);
    bool operator==(const ConversationEventMetadata&) const = default;
};

/// The list a merge works on, with what is kept beside it.
struct ConversationListState {
    QList<SessionConversationEvent> events;
    ConversationEventMetadata metadata;
    /// Rows the store made itself (outbox and acknowledged bubbles).
    QSet<QString> localReceiptEventIDs;
    /// Revisions waiting for the event they revise, by that event's id.
    QHash<QString, QList<SessionConversationEvent>> pendingRevisions;
};

struct ConversationMergeOutcome {
    enum class Path { nothing, unchanged, tail, general };
    Path path = Path::nothing;
    /// The batch after folding and the outbox receipt filter.
    QList<SessionConversationEvent> accepted;
    /// Outbox entries a replayed "failed" receipt fails: (client event id, text).
    QList<QPair<QString, QString>> failedOutbox;
    /// `events` was replaced (its metadata is already current).
    bool wroteEvents = false;
    /// The list got longer.
    bool grew = false;
    /// Something before the tail may have changed (the general merge always,
    /// the tail merge when it patched an event other than the last).
    bool prefixChanged = false;
    qint64 arrivals = 0;
    bool pendingChanged = false;
    bool localIDsChanged = false;
};

namespace ConversationMerge {

/// The time of an event in seconds since 1970, or none.
std::optional<double> eventSeconds(const SessionConversationEvent& event);

/// Folds revisions into the events they revise (found earlier in the batch or
/// in `state`); with older history on the server a revision without its base
/// waits in `state.pendingRevisions`.
QList<SessionConversationEvent> foldRevisions(const QList<SessionConversationEvent>& batch,
                                              ConversationListState& state, bool hasOlderOnServer,
                                              bool* pendingChanged = nullptr);

/// An input receipt without a user event id for an id in the outbox stays out
/// of the list. When it is left out and says "failed", `failure` receives the
/// outbox entry to fail and its text.
bool passesOutboxReceiptFilter(const SessionConversationEvent& event, const QSet<QString>& outboxIDs,
                               std::optional<QPair<QString, QString>>* failure = nullptr);

/// Every event of the batch already stands unchanged in the list.
bool allIncomingUnchanged(const QList<SessionConversationEvent>& batch, const ConversationListState& state);

/// A new agent reply or failed turn that is not terminal output or helper traffic.
bool isArrival(const SessionConversationEvent& event, const ConversationEventMetadata& metadata,
               bool listHasEmptyID);

/// Patches events in place and appends new ones when the batch only touches
/// the tail; false (nothing written) when it must fall back to the general merge.
bool applyIncrementalTailMerge(ConversationListState& state, const QList<SessionConversationEvent>& batch,
                               bool countArrivals, ConversationMergeOutcome& outcome);

/// The whole merge of one batch.
ConversationMergeOutcome merge(ConversationListState& state, const QList<SessionConversationEvent>& batch,
                               const QSet<QString>& outboxIDs, bool hasOlderOnServer, bool countArrivals);

/// The held revisions that can be merged now (their base is in the list, or
/// no older history is left), removed from `state`; empty when none.
QList<SessionConversationEvent> takeReadyRevisions(ConversationListState& state, bool hasOlderOnServer);

/// The rows a saved copy takes: at most the newest 301 rows the store did not make.
QList<SessionConversationEvent> serverRowsForCache(const QList<SessionConversationEvent>& events,
                                                   const QSet<QString>& localReceiptEventIDs);

/// Forced: yes. Nothing changed since the last save: no. Never saved: yes.
/// Else at least 3 s after the last save.
bool shouldSaveCopy(bool force, const QDateTime& now, const std::optional<QDateTime>& savedAt, qint64 savedRevision,
                    qint64 contentRevision);
inline constexpr qint64 copyThrottleMs = 3000;
inline constexpr qsizetype copyRowLimit = 301;

/// More history follows a cursor frame or forward page: `next` present,
/// `hasMore` set, and `next` differs from the cursor held (or none is held).
bool announcesMore(const std::optional<QString>& next, bool hasMore, const std::optional<QString>& cursor);

} // namespace ConversationMerge
} // namespace tolvane
