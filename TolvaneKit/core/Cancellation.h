#pragma once
// Cooperative cancellation for coroutine tasks.
//
// A CancellationToken is a cheap handle to shared state. Work checks it after
// every await (`throwIfCancelled()`); `cancel()` wakes cancellable sleeps and
// aborts bound network replies at once.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <stdexcept>

class QNetworkReply;

namespace tolvane {

/// Thrown by `throwIfCancelled()` and by cancellable awaits.
class CancelledError : public std::runtime_error {
public:
    CancelledError() : std::runtime_error("cancelled") {}
};

class CancellationState : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel();

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

class CancellationToken {
public:
    CancellationToken();

    bool isCancelled() const { return m_state->isCancelled(); }
    void cancel() const { m_state->cancel(); }
    void throwIfCancelled() const;

    /// Aborts `reply` when the token is cancelled (or at once if it already is).
    void bind(QNetworkReply* reply) const;

    /// The signalling object, for `connect` and for awaiting `cancelled`.
    CancellationState* state() const { return m_state.get(); }

    /// A token that is never cancelled by anyone else.
    static CancellationToken none() { return CancellationToken(); }

    friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a.m_state == b.m_state; }

private:
    std::shared_ptr<CancellationState> m_state;
};

} // namespace tolvane
