#pragma once
// Keeps a usage store fresh for one view while the view is shown: one task
// keyed by "<machine>|<cli>|<id>:<true|false>" (the target and whether the
// window is active). A key change cancels the running task and starts a new
// one: in an active window the store's watch (a read at once, then 10 s after
// each read ends), otherwise the store is cleared and nothing is sent. A
// window that stops being active clears the figures at once; `stop()` (the
// view left the screen) cancels and clears. The keyed task is
// `SceneKeyedPoll`'s. Main thread only.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

namespace tolvane {

class Clock;
class SceneActivitySource;
class SceneKeyedPoll;
class SessionUsageStore;

class SessionUsagePoll : public QObject {
    Q_OBJECT
public:
    /// `scene` (not owned) may be null: always active. The poll owns its store.
    SessionUsagePoll(APIClient client, SessionConversationTarget target, SceneActivitySource* scene,
                     Clock* clock = nullptr, QObject* parent = nullptr);

    SessionUsageStore& store() const { return *m_store; }
    const SessionConversationTarget& target() const;
    /// The key of the running task; empty while stopped.
    const QString& key() const;
    bool isRunning() const;

    /// "<machine>|<cli>|<id>:<true|false>".
    static QString taskKey(const SessionConversationTarget& target, bool active);

    /// The view appeared.
    void start();
    /// The view disappeared: cancel the task and drop the figures.
    void stop();
    void setTarget(SessionConversationTarget target);

private:
    SessionUsageStore* m_store;
    SceneKeyedPoll* m_poll;
};

} // namespace tolvane
