/*
 * Ties one running profile watch to the connected flag: setConnected first stops the old watch,
 * then either resets the store or starts a new watch task under a new generation number.
 */
#include "TolvaneKit/stores/account/AccountProfileRoot.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"

#include <QtCore/QPointer>

namespace tolvane {

AccountProfileRoot::AccountProfileRoot(AccountProfileStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

AccountProfileRoot::~AccountProfileRoot()
{
    m_watch.cancel();
}

void AccountProfileRoot::stopWatch()
{
    m_watch.cancel();
    m_watch = CancellationToken();
    ++m_generation;
    if (m_watching) {
        m_watching = false;
        Q_EMIT watchingChanged(false);
    }
}

void AccountProfileRoot::setConnected(bool connected)
{
    // The first call passes even with false, which m_connected already holds, so the store is
    // reset then too.
    if (m_started && connected == m_connected) return;
    m_started = true;
    m_connected = connected;
    stopWatch();
    if (!connected) {
        m_store.reset();
        return;
    }
    const quint64 generation = m_generation;
    m_watching = true;
    Q_EMIT watchingChanged(true);
    QPointer<AccountProfileRoot> self(this);
    AccountProfileStore* const store = &m_store;
    m_watch = OwnedTask::start(
        this, QStringLiteral("account profile watch"),
        [self, store, generation](CancellationToken token) -> QCoro::Task<void> {
            co_await store->watch(token);
            // A cancelled watch may end after a newer one began; its old generation number keeps
            // it from clearing the newer watch's flag.
            if (self && self->m_generation == generation && self->m_watching) {
                self->m_watching = false;
                Q_EMIT self->watchingChanged(false);
            }
        },
        CancellationToken());
}

} // namespace tolvane
