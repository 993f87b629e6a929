/*
 * Signals a shared cancellation state once and aborts the network replies bound to it.
 */
#include "TolvaneKit/core/Cancellation.h"

#include <QtNetwork/QNetworkReply>

namespace tolvane {

void CancellationState::cancel()
{
    if (m_cancelled) return;
    // Set before the signal, so a slot that calls cancel again returns at once.
    m_cancelled = true;
    Q_EMIT cancelled();
}

CancellationToken::CancellationToken()
    : m_state(std::make_shared<CancellationState>())
{
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled()) throw CancelledError();
}

void CancellationToken::bind(QNetworkReply* reply) const
{
    if (!reply) return;
    if (isCancelled()) {
        reply->abort();
        return;
    }
    QPointer<QNetworkReply> guarded(reply);
    QObject::connect(m_state.get(), &CancellationState::cancelled, reply, [guarded] {
        // A reply that has already finished is left alone.
        if (guarded && guarded->isRunning()) guarded->abort();
    });
}

} // namespace tolvane
