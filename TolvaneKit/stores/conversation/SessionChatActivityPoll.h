#pragma once
// Keeps a polled activity reading for one view of a session that has no
// conversation store at hand: one task keyed by
// "<machine>|<cli>|<id>:<true|false>" (the target and whether the window is
// active). A key change cancels the running task and starts a new one: in an
// active window the store's loop (a read at once, then 2 s after each
// answer), otherwise the reading becomes "Activity paused" and nothing is
// sent. Leaving the active window pauses at once; `stop()` (the view left the
// screen) cancels and pauses. Two views keep two polls. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace tolvane {

class Clock;
class SceneActivitySource;
class SessionChatActivityStore;

class SessionChatActivityPoll : public QObject {
    Q_OBJECT
public:
    /// `scene` (not owned) may be null: always active. The poll owns its store.
    SessionChatActivityPoll(APIClient client, SessionConversationTarget target, SceneActivitySource* scene,
                            Clock* clock = nullptr, QObject* parent = nullptr);

    SessionChatActivityStore& store() const { return *m_store; }
    const SessionConversationTarget& target() const { return m_target; }
    /// The key of the running task; empty while stopped.
    const QString& key() const { return m_key; }
    bool isRunning() const { return m_running; }

    /// "m1|codex|s1:true".
    static QString taskKey(const SessionConversationTarget& target, bool active);

    void start();
    void stop();

private:
    bool sceneActive() const;
    void restart();

    APIClient m_client;
    SessionConversationTarget m_target;
    QPointer<SceneActivitySource> m_scene;
    SessionChatActivityStore* m_store;
    bool m_running = false;
    QString m_key;
    CancellationToken m_token;
};

} // namespace tolvane
