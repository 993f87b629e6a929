/*
 * Turns changes of two inputs, the signed-out state and the account, into calls on the prefetch.
 * Being signed in launches a task that polls the registry before it calls start; m_task is the
 * token through which a later change ends that wait.
 */
#include "TolvaneMac/app/MacSettingsStatusPrefetch.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"

namespace tolvane {

MacSettingsStatusPrefetch::MacSettingsStatusPrefetch(Clock& clock, Prefetch prefetch, std::function<bool()> registryLoaded,
                                                     std::function<APIClient()> client, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_prefetch(std::move(prefetch))
    , m_registryLoaded(std::move(registryLoaded))
    , m_client(std::move(client))
{
}

void MacSettingsStatusPrefetch::setSignedOut(bool signedOut)
{
    if (m_signedOut == signedOut) return;
    m_signedOut = signedOut;
    // The old wait is ended through the token it was given; the next task needs a fresh one, as
    // this one is now cancelled.
    m_task.cancel();
    m_task = CancellationToken();
    if (signedOut) {
        if (m_prefetch.stop) m_prefetch.stop();
        return;
    }
    Clock* clock = &m_clock;
    OwnedTask::start(
        this, QStringLiteral("settings status prefetch"),
        [this, clock](CancellationToken token) -> QCoro::Task<void> {
            while (!m_registryLoaded()) {
                try {
                    co_await clock->sleepFor(registryPollMs, token);
                } catch (const CancelledError&) {
                    // An interrupted sleep counts as finished; the test below ends the task.
                }
                if (token.isCancelled()) co_return;
            }
            if (m_prefetch.start) m_prefetch.start(m_client());
        },
        m_task);
}

void MacSettingsStatusPrefetch::setAccount(const std::optional<QString>& account)
{
    // The outer optional is empty until the first call, so even a first call with no account is
    // recorded, though it adopts nothing.
    if (m_account && *m_account == account) return;
    m_account = account;
    if (account && m_prefetch.adopt) m_prefetch.adopt(*account);
}

} // namespace tolvane
