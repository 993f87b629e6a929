#pragma once
// Keeps one session's chat activity reading current by asking the activity
// route every 2 seconds (measured from the end of one answer's handling) for
// as long as its run lasts. Reports disconnected and error readings, and
// failed requests, once per distinct text. Main thread only; time comes from
// the injected clock.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionChatActivity.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class SessionChatActivityStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pollIntervalMs = 2000;

    using Loader = std::function<QCoro::Task<SessionChatActivity>()>;
    using Reporter = std::function<QCoro::Task<void>(QString message)>;

    explicit SessionChatActivityStore(Clock* clock = nullptr, QObject* parent = nullptr);

    const SessionChatActivity& activity() const { return m_activity; }
    const QDateTime& receivedAt() const { return m_receivedAt; }
    const std::optional<QDateTime>& workingSince() const { return m_workingSince; }

    /// Stops any running loop at its next check and shows the paused reading.
    void clear();
    /// The ordinary loop: reads the activity route of `target` and reports
    /// failures as "chat_activity_error" to the app log. Ends when `token` is
    /// cancelled or `clear()` (or a newer run) replaced the generation.
    QCoro::Task<void> run(APIClient client, SessionConversationTarget target, CancellationToken token);
    /// The loop with its loader and reporter given (no reporter: failures are
    /// only logged). The loader's answer must already be checked against the
    /// target (`SessionChatAPI::activity` does so).
    QCoro::Task<void> run(SessionConversationTarget target, Reporter reportFailure, Loader load,
                          CancellationToken token);

    /// The reading shown after a failed read: "Activity refresh unavailable"
    /// for a transport failure, else "Activity unavailable · " and the error's text.
    static SessionChatActivity failure(std::exception_ptr error);
    static SessionChatActivity failure(const std::exception& error);
    /// The app-log body of one report.
    static QByteArray reportBody(const SessionConversationTarget& target, const QString& message);

Q_SIGNALS:
    void activityChanged();
    void receivedAtChanged();
    void workingSinceChanged();

private:
    void setActivity(const SessionChatActivity& activity);
    void setReceivedAt(const QDateTime& at);
    void setWorkingSince(const std::optional<QDateTime>& since);

    Clock* m_clock = nullptr;
    SessionChatActivity m_activity = SessionChatActivity::checking();
    QDateTime m_receivedAt;
    std::optional<QDateTime> m_workingSince;
    QUuid m_generation = QUuid::createUuid();
};

} // namespace tolvane
