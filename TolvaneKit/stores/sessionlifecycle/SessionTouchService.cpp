/*
 * Sends a session touch through an injected function and limits how often each session key may do
 * so. `touch` checks the key's mark, sets a new one, then awaits the send; the constructor taking
 * an `APIClient` fills that function with `deliver`. A failure passes through `forget`, which
 * lifts the mark, and ends as a logged `false`.
 */
#include "TolvaneKit/stores/sessionlifecycle/SessionTouchService.h"
#include "TolvaneKit/networking/Endpoint.h"

#include "TolvaneKit/core/Log.h"

#include <QtCore/QPointer>

namespace tolvane {

SessionTouchService::SessionTouchService(Send send, Clock* clock, QObject* parent)
    : QObject(parent),
      m_send(std::move(send)),
      m_clock(clock ? clock : Clock::system())
{
}

SessionTouchService::SessionTouchService(APIClient client, Clock* clock, QObject* parent)
    : SessionTouchService([client](SessionTouchRequest request) { return deliver(client, std::move(request)); }, clock,
                          parent)
{
}

QCoro::Task<void> SessionTouchService::deliver(APIClient client, SessionTouchRequest request)
{
    const Endpoint endpoint = Endpoint::homeSessionTouch(); // read by the client after the request
    QCoro::Task<SessionTouchResponse> post = client.post<SessionTouchResponse>(endpoint, request.toJsonBytes());
    const SessionTouchResponse answer = co_await std::move(post);
    if (!answer.ok) throw APIError::decoding(QStringLiteral("/api/home/sessions/touch"), QStringLiteral("touch refused"));
}

void SessionTouchService::forget(const QString& key, qint64 mark)
{
    // Only this attempt's own mark: a newer touch keeps its interval.
    const auto found = m_lastSent.constFind(key);
    // A touch marked 0 can still be out when another at 30000 replaces the mark; if the first then
    // fails, 30000 differs from 0 and stays.
    if (found != m_lastSent.cend() && *found == mark) m_lastSent.remove(key);
}

QCoro::Task<bool> SessionTouchService::touch(SessionAccessTarget target)
{
    const QString key = target.id();
    const qint64 now = m_clock->uptimeMs();
    const auto found = m_lastSent.constFind(key);
    // With a mark of 100000, a call at 129999 is skipped and one at 130000 goes out.
    if (found != m_lastSent.cend() && now - *found < minIntervalMs) co_return false;
    m_lastSent.insert(key, now);

    // The service may be destroyed during the await, so the code after it uses only this pointer
    // and locals.
    QPointer<SessionTouchService> self(this);
    Send send = m_send;
    try {
        QCoro::Task<void> sent = send(SessionTouchRequest{target.machine, target.cli, target.sessionID});
        co_await std::move(sent);
        co_return true;
    } catch (const std::exception& e) {
        if (self) self->forget(key, now);
        Log::failure(QStringLiteral("session touch failed for %1: %2").arg(key, APIError::from(e).errorDescription()));
    } catch (...) {
        if (self) self->forget(key, now);
        Log::failure(QStringLiteral("session touch failed for %1: %2").arg(key, QStringLiteral("unknown error")));
    }
    co_return false;
}

} // namespace tolvane
