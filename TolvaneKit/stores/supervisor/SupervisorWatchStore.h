#pragma once
// The persistent watches the home server keeps on exact sessions: the last
// accepted list, the server's check interval, the last failure, whether a
// change is in flight and whether a list was ever accepted. One change at a
// time (a second is dropped); a change raises a revision so that a refresh
// sent before it drops its answer. A failure is shown in `error`, logged as
// "[Tolvane Supervisor watch] <text>" and reported as
// "supervisor_watch_error" through the throttled error outbox.
// Start the tasks through `OwnedTask` with the store as owner. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/supervisor/SupervisorWatch.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class Clock;
class ErrorOutbox;

class SupervisorWatchStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 defaultIntervalSeconds = 30;

    /// `outbox` may be null (nothing reported, the line is still logged);
    /// `clock` drives `poll` (the system clock when null).
    SupervisorWatchStore(APIClient client, ErrorOutbox* outbox, Clock* clock, QObject* parent = nullptr);

    const QList<SupervisorWatch>& watches() const { return m_watches; }
    qint64 intervalSeconds() const { return m_intervalSeconds; }
    const std::optional<QString>& error() const { return m_error; }
    bool isUpdating() const { return m_isUpdating; }
    bool hasLoaded() const { return m_hasLoaded; }
    /// An enabled watch of exactly this session exists.
    bool isWatched(const SupervisorSession& session) const;

    /// Reads the list once; nothing while a change is in flight.
    QCoro::Task<void> refresh(CancellationToken token = CancellationToken::none());
    /// Turns the session's watch on or off (adds it when turning on).
    QCoro::Task<void> setEnabled(bool enabled, SupervisorSession session, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> remove(SupervisorSession session, CancellationToken token = CancellationToken::none());
    /// Refreshes, then sleeps `periodMs` from the end of that refresh, until cancelled.
    QCoro::Task<void> poll(qint64 periodMs, CancellationToken token);

Q_SIGNALS:
    /// Any observable value changed (`watches` on every accepted answer).
    void changed();

private:
    QCoro::Task<void> change(std::optional<bool> enabled, SupervisorSession session, CancellationToken token);
    /// Applies an answer; false (after reporting) when "ok" is false.
    void accept(const SupervisorWatchesResponse& answer);
    void report(const QString& text);

    APIClient m_client;
    ErrorOutbox* m_outbox;
    Clock* m_clock;
    QList<SupervisorWatch> m_watches;
    qint64 m_intervalSeconds = defaultIntervalSeconds;
    std::optional<QString> m_error;
    bool m_isUpdating = false;
    bool m_hasLoaded = false;
    quint64 m_revision = 0;
};

} // namespace tolvane
