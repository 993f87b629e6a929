#pragma once
// Tells the home server that the owner has just used a session, at most once
// per session per 30 seconds. The mark is set before the touch is sent, so a
// second touch while one is out is skipped; a failed touch forgets its mark,
// so the next one goes out at once. Nothing is retried here. The interval is
// measured on the monotonic clock, so a wall clock set back cannot silence
// touches. Main thread; one process-wide instance in the desktop.

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/sessionlifecycle/SessionTouch.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

class SessionTouchService : public QObject {
    Q_OBJECT
public:
    /// Delivers one touch; throws when it was not delivered.
    using Send = std::function<QCoro::Task<void>(SessionTouchRequest)>;

    static constexpr qint64 minIntervalMs = 30'000;

    /// `clock` null: the system clock.
    SessionTouchService(Send send, Clock* clock = nullptr, QObject* parent = nullptr);
    /// Delivers through `client`.
    explicit SessionTouchService(APIClient client, Clock* clock = nullptr, QObject* parent = nullptr);

    /// True when this call sent a touch and the server confirmed it; false
    /// when skipped by the interval or when delivery failed. Never throws.
    QCoro::Task<bool> touch(SessionAccessTarget target);

    /// Whether a mark is held for the session key.
    bool hasMark(const QString& key) const { return m_lastSent.contains(key); }

    /// POST the touch through `client`; {"ok": false} fails as a decoding
    /// error for "/api/home/sessions/touch".
    static QCoro::Task<void> deliver(APIClient client, SessionTouchRequest request);

private:
    void forget(const QString& key, qint64 mark);

    Send m_send;
    Clock* m_clock;
    QHash<QString, qint64> m_lastSent; // session key -> uptime ms at the start of its newest touch
};

} // namespace tolvane
