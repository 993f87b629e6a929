#pragma once
// Keeps a usage store fresh for one view while the view is shown: one task
// keyed by "<machine>|<cli>|<id>:<true|false>" (the target and whether the
// window is active). A key change cancels the running task and starts a new
// one: in an active window the store's watch (a read at once, then 10 s after
// each read ends), otherwise the store is cleared and nothing is sent. A
// window that stops being active clears the figures at once; `stop()` (the
// view left the screen) cancels and clears. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace tolvane {

class Clock;
class SceneActivitySource;
class SessionUsageStore;

class SessionUsagePoll : public QObject {
    Q_OBJECT
public:
    /// `scene` (not owned) may be null: always active. The poll owns its store.
    SessionUsagePoll(APIClient client, SessionConversationTarget target, SceneActivitySource* scene,
                     Clock* clock = nullptr, QObject* parent = nullptr);

    SessionUsageStore& store() const { return *m_store; }
    const SessionConversationTarget& target() const { return m_target; }
    /// The key of the running task; empty while stopped.
    const QString& key() const { return m_key; }
    bool isRunning() const { return m_running; }

    /// "<machine>|<cli>|<id>:<true|false>".
    static QString taskKey(const SessionConversationTarget& target, bool active);

    /// The view appeared.
    void start();
    /// The view disappeared: cancel the task and drop the figures.
    void stop();
    void setTarget(SessionConversationTarget target);

private:
    bool sceneActive() const;
    void restart();

    APIClient m_client;
    SessionConversationTarget m_target;
    QPointer<SceneActivitySource> m_scene;
    SessionUsageStore* m_store;
    bool m_running = false;
    QString m_key;
    CancellationToken m_token;
};

} // namespace tolvane
