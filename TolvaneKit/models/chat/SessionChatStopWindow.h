#pragma once
// Whether the session header offers Stop: always while the latest reading
// says the agent works, and otherwise for up to 120 seconds after the owner's
// latest message, until an answer arrives or the recorded readings show the
// turn has ended. Sessions are keyed by their whole key (machine|cli|id), so
// two sessions with the same id on different machines or CLIs never share a
// window. Main thread only; nothing is saved.

#include "TolvaneKit/models/chat/SessionChatActivity.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>

#include <optional>

namespace tolvane::SessionChatStopWindow {

inline constexpr double windowSeconds = 120;

struct Send {
    QString id;
    /// Seconds since 1970.
    double at = 0;
    bool operator==(const Send&) const = default;
};

/// The latest owner send of an event list: a "user.message" with a readable
/// time whose origin is not "agent"; the first wins among equal times.
std::optional<Send> latestSend(const QList<SessionConversationEvent>& events);

void cacheLatestSend(const SessionConversationTarget& session, qint64 revision, const std::optional<Send>& send);
void recordActivity(const SessionConversationTarget& session, const QList<SessionConversationEvent>& events,
                    SessionChatActivity::State state, const QDateTime& at);
void recordActivity(const SessionConversationTarget& session, const QList<SessionConversationEvent>& events,
                    std::optional<qint64> revision, SessionChatActivity::State state, const QDateTime& at);
bool shouldShow(bool working, const QList<SessionConversationEvent>& events, const SessionConversationTarget& session,
                const QDateTime& now);

/// Number of windows and of cached sends held. Both are pruned when a reading
/// is recorded: windows without a reading for 120 seconds, and cached sends
/// not used for 120 seconds.
qsizetype windowCount();
qsizetype sendCacheCount();
/// Forgets everything (tests).
void reset();

} // namespace tolvane::SessionChatStopWindow
