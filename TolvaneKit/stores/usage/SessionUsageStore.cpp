/*
 * Runs a polling loop as a coroutine and publishes validated figures through `setUsage`. The
 * overload taking a client wraps the request in a `Load` and hands over to the general loop. The
 * right to change the figures rests on `m_generation`: a watch puts a fresh id there and gives up
 * once it finds another, so a newer watch or `clear()` retires it without touching its token.
 */
#include "TolvaneKit/stores/usage/SessionUsageStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

QCoro::Task<SessionUsageResponse> usageRead(APIClient client, SessionConversationTarget target,
                                            CancellationToken token)
{
    const Endpoint endpoint =
        Endpoint::sessionUsage(MachineID(target.machine), CLIKind(target.cli), target.id);
    QCoro::Task<SessionUsageResponse> get = client.get<SessionUsageResponse>(endpoint, token);
    co_return co_await std::move(get);
}

void logUsageUnavailable(const QString& text)
{
    Log::failure(QStringLiteral("session usage unavailable: ") + text);
}

} // namespace

SessionUsageStore::SessionUsageStore(Clock* clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
{
}

void SessionUsageStore::clear()
{
    // No watch holds this new id, so a loop that is still suspended can neither publish nor clear
    // afterwards.
    m_generation = QUuid::createUuid();
    setUsage(std::nullopt);
}

QCoro::Task<void> SessionUsageStore::run(APIClient client, SessionConversationTarget target, CancellationToken token)
{
    // The lambda must copy `target` before the next line moves it away; the copies also let it
    // issue a new request each round.
    Load load = [client, target, token]() { return usageRead(client, target, token); };
    QCoro::Task<void> watch = run(std::move(target), std::move(load), token);
    co_await std::move(watch);
}

QCoro::Task<void> SessionUsageStore::run(SessionConversationTarget target, Load load, CancellationToken token)
{
    // The store may be destroyed while the coroutine is suspended, so it is reached through this
    // guarded pointer after a wait.
    QPointer<SessionUsageStore> self(this);
    const QUuid mine = QUuid::createUuid();
    m_generation = mine;
    setUsage(std::nullopt);
    Clock* clock = m_clock;

    for (;;) {
        if (!self || token.isCancelled() || self->m_generation != mine) break;

        std::optional<SessionUsageResponse> answer;
        QString failure;
        try {
            QCoro::Task<SessionUsageResponse> read = load();
            answer = co_await std::move(read);
        } catch (const std::exception& e) {
            failure = APIError::from(e).errorDescription();
        } catch (...) {
            failure = APIError::from(std::current_exception()).errorDescription();
        }
        if (!self) co_return;

        if (!answer) {
            logUsageUnavailable(failure);
        } else {
            std::optional<SessionUsage> figures;
            bool refused = false;
            try {
                figures = answer->validated(target);
            } catch (const APIError& e) {
                refused = true;
                logUsageUnavailable(e.errorDescription());
            }
            if (!refused) {
                // Checked again because the watch may have been cancelled or replaced while the
                // read was suspended.
                if (token.isCancelled() || self->m_generation != mine) break;
                self->setUsage(std::move(figures));
            }
        }

        bool woke = true;
        try {
            QCoro::Task<void> wait = clock->sleepFor(kIntervalMs, token);
            co_await std::move(wait);
        } catch (...) {
            woke = false;
        }
        // Any exception from the wait ends the loop, whereas a failed read only skips one round.
        if (!woke) break;
    }
    // A superseded watch must not empty the figures, which now belong to its successor.
    if (self && self->m_generation == mine) self->setUsage(std::nullopt);
}

void SessionUsageStore::setUsage(std::optional<SessionUsage> usage)
{
    if (usage == m_usage) return;
    m_usage = std::move(usage);
    Q_EMIT usageChanged();
}

} // namespace tolvane
