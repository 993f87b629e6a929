/*
 * Fetches one diagnostics record at a time and keeps the last one that arrived. load() and probe()
 * differ only in the flag they hand to request(), which does the work on the shared members. A
 * request signals changed() twice: once when it raises the loading flag, and once when its guard
 * lowers it, by which time any new record or error text is already stored.
 */
#include "TolvaneKit/stores/diagnostics/RemoteConnectionDiagnosticsStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/ConnectionDiagnosticsErrors.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QPointer>

namespace tolvane {

RemoteConnectionDiagnosticsStore::RemoteConnectionDiagnosticsStore(std::function<APIClient()> makeClient, Clock* clock,
                                                                   QObject* parent)
    : QObject(parent)
    , m_makeClient(std::move(makeClient))
    , m_clock(clock ? clock : Clock::system())
{
}

QCoro::Task<void> RemoteConnectionDiagnosticsStore::load(CancellationToken token)
{
    auto requesting = request(false, token);
    co_await std::move(requesting);
}

QCoro::Task<void> RemoteConnectionDiagnosticsStore::probe(CancellationToken token)
{
    auto requesting = request(true, token);
    co_await std::move(requesting);
}

QCoro::Task<void> RemoteConnectionDiagnosticsStore::request(bool isProbe, CancellationToken token)
{
    // A call made while another runs completes at once and does not wait for that one, so its
    // return does not mean a fresh record.
    if (m_isLoading) co_return;
    m_isLoading = true;
    m_error.reset();
    Q_EMIT changed();
    // Lowers the flag however the request ends, unless the store is gone.
    struct LoadingReset {
        QPointer<RemoteConnectionDiagnosticsStore> store;
        ~LoadingReset()
        {
            if (!store || !store->m_isLoading) return;
            store->m_isLoading = false;
            Q_EMIT store->changed();
        }
    } reset{this};
    const APIClient client = m_makeClient();
    std::exception_ptr failure;
    std::optional<RemoteConnectionDiagnosticsResponse> answer;
    try {
        if (isProbe) {
            auto sending = client.post<RemoteConnectionDiagnosticsResponse>(Endpoint::probeConnectionDiagnostics(), std::nullopt, token);
            answer = co_await std::move(sending);
        } else {
            auto sending = client.get<RemoteConnectionDiagnosticsResponse>(Endpoint::connectionDiagnostics(), token);
            answer = co_await std::move(sending);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked before the failure is looked at: a cancelled request leaves by exception and stores
    // neither an error text nor an answer.
    token.throwIfCancelled();
    if (failure) {
        m_error = ConnectionDiagnosticsErrors::text(failure);
        co_return;
    }
    // Dated when the answer arrives, not when the probe was sent.
    if (isProbe) m_lastProbeAt = m_clock->now();
    m_snapshot = std::move(answer);
}

} // namespace tolvane
