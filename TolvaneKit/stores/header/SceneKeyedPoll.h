#pragma once
// One polling task of a view of a session, keyed by
// "<machine>|<cli>|<id>:<true|false>" (the target and whether the window is
// active). A key change cancels the running task and starts a new one: in an
// active window the given loop, otherwise the view's reading is cleared and
// nothing is sent. Leaving the active window clears at once; `stop()` (the
// view left the screen) cancels and clears. The usage and activity polls of
// the session views are made of it. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

class SceneActivitySource;

class SceneKeyedPoll final : public QObject {
    Q_OBJECT
public:
    /// The loop for one target; it runs until the token is cancelled.
    using Loop = std::function<QCoro::Task<void>(SessionConversationTarget target, CancellationToken token)>;

    /// `scene` (not owned) may be null: always active. `clear` empties the view's reading.
    SceneKeyedPoll(SessionConversationTarget target, SceneActivitySource* scene, QString taskName, Loop loop,
                   std::function<void()> clear, QObject* parent = nullptr);

    /// "<machine>|<cli>|<id>:<true|false>".
    static QString taskKey(const SessionConversationTarget& target, bool active);

    const SessionConversationTarget& target() const { return m_target; }
    /// The key of the running task; empty while stopped.
    const QString& key() const { return m_key; }
    bool isRunning() const { return m_running; }

    void start();
    void stop();
    void setTarget(SessionConversationTarget target);

private:
    bool sceneActive() const;
    void restart();

    SessionConversationTarget m_target;
    QPointer<SceneActivitySource> m_scene;
    QString m_taskName;
    Loop m_loop;
    std::function<void()> m_clear;
    bool m_running = false;
    QString m_key;
    CancellationToken m_token;
};

} // namespace tolvane
