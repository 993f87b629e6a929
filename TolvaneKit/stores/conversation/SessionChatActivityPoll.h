#pragma once
// Keeps a polled activity reading for one view of a session that has no
// conversation store at hand: one task keyed by
// "<machine>|<cli>|<id>:<true|false>" (the target and whether the window is
// active). A key change cancels the running task and starts a new one: in an
// active window the store's loop (a read at once, then 2 s after each
// answer), otherwise the reading becomes "Activity paused" and nothing is
// sent. Leaving the active window pauses at once; `stop()` (the view left the
// screen) cancels and pauses. Two views keep two polls. The keyed task is
// `SceneKeyedPoll`'s. Main thread only.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

namespace tolvane {

class Clock;
class SceneActivitySource;
class SceneKeyedPoll;
class SessionChatActivityStore;

class SessionChatActivityPoll : public QObject {
    Q_OBJECT
public:
    /// `scene` (not owned) may be null: always active. The poll owns its store.
    SessionChatActivityPoll(APIClient client, SessionConversationTarget target, SceneActivitySource* scene,
                            Clock* clock = nullptr, QObject* parent = nullptr);

    SessionChatActivityStore& store() const { return *m_store; }
    const SessionConversationTarget& target() const;
    /// The key of the running task; empty while stopped.
    const QString& key() const;
    bool isRunning() const;

    /// "m1|codex|s1:true".
    static QString taskKey(const SessionConversationTarget& target, bool active);

    void start();
    void stop();

private:
    SessionChatActivityStore* m_store;
    SceneKeyedPoll* m_poll;
};

} // namespace tolvane
