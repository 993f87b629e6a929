/*
 * Shares one running operation among callers with the same flight key. The first caller creates
 * the entry and starts the operation, every caller waits on its own waiter, and finish hands the
 * outcome to those still waiting. Entries leave the map before their waiters wake, so a woken
 * caller that asks again starts a new flight.
 */
#include "TolvaneKit/networking/transport/SingleFlightRequestCoalescer.h"

#include "TolvaneKit/core/Waker.h"

#include <QtCore/QUuid>

namespace tolvane {

struct SingleFlightRequestCoalescer::Entry {
    struct Waiter {
        Waker waker;
        std::exception_ptr error;
        std::optional<CoalescedResponse> response;
        bool answered = false;
    };
    CancellationToken task;                        // cancels the operation
    QHash<QUuid, std::shared_ptr<Waiter>> waiters;
    bool hasResult = false;
    std::exception_ptr error;
    std::optional<CoalescedResponse> response;
};

QString SingleFlightRequestCoalescer::flightKey(qint64 epoch, const QString& key)
{
    // Epoch 3 and key "a" give "3:a", so a request made after an epoch change does not join an
    // older flight.
    return QString::number(epoch) + QLatin1Char(':') + key;
}

void SingleFlightRequestCoalescer::finish(const std::shared_ptr<Entry>& entry, std::exception_ptr error,
                                          std::optional<CoalescedResponse> response)
{
    // The first outcome wins: after cancelAll, the operation's own late result is dropped.
    if (entry->hasResult) return;
    entry->hasResult = true;
    entry->error = error;
    entry->response = response;
    // Waking may run other code, so the loops use a copy, and every waiter has its answer before
    // the first one wakes.
    const auto waiters = entry->waiters;
    entry->waiters.clear();
    for (const auto& waiter : waiters) {
        waiter->answered = true;
        waiter->error = error;
        waiter->response = response;
    }
    for (const auto& waiter : waiters) waiter->waker.wake();
}

QCoro::Task<void> SingleFlightRequestCoalescer::runOperation(std::shared_ptr<Entry> entry, std::weak_ptr<bool> alive,
                                                             SingleFlightRequestCoalescer* self, QString key,
                                                             Operation operation)
{
    std::exception_ptr error;
    std::optional<CoalescedResponse> response;
    try {
        response = co_await operation(entry->task);
    } catch (...) {
        error = std::current_exception();
    }
    // The coalescer may be destroyed while the operation runs, so `self` is touched only while the
    // alive mark exists. The entry comparison protects a newer flight under the same key.
    if (!alive.expired()) {
        const auto it = self->m_entries.constFind(key);
        if (it != self->m_entries.constEnd() && it.value() == entry) self->m_entries.remove(key);
    }
    finish(entry, error, response);
}

QCoro::Task<CoalescedResponse> SingleFlightRequestCoalescer::run(QString key, qint64 epoch, Operation operation,
                                                                 CancellationToken caller)
{
    caller.throwIfCancelled();
    const QString fk = flightKey(epoch, key);
    std::shared_ptr<Entry> entry = m_entries.value(fk);
    const bool starts = !entry;
    if (starts) {
        entry = std::make_shared<Entry>();
        m_entries.insert(fk, entry);
    }

    const QUuid id = QUuid::createUuid();
    auto waiter = std::make_shared<Entry::Waiter>();
    if (entry->hasResult) {
        waiter->answered = true;
        waiter->error = entry->error;
        waiter->response = entry->response;
    } else {
        entry->waiters.insert(id, waiter);
    }

    // A waiter that gives up leaves; the last one to leave abandons the flight.
    QObject context;
    std::weak_ptr<bool> alive = m_alive;
    // The connection is bound to `context` and ends with this call.
    QObject::connect(caller.state(), &CancellationState::cancelled, &context, [this, alive, entry, id, waiter, fk] {
        if (waiter->answered) return;
        entry->waiters.remove(id);
        waiter->answered = true;
        waiter->error = std::make_exception_ptr(CancelledError());
        if (entry->waiters.isEmpty() && !entry->hasResult) {
            // Removed before the cancel, so a new caller cannot join a dying flight.
            if (!alive.expired()) {
                const auto it = m_entries.constFind(fk);
                if (it != m_entries.constEnd() && it.value() == entry) m_entries.remove(fk);
            }
            entry->task.cancel();
        }
        waiter->waker.wake();
    });

    // Not awaited, so the flight does not depend on its first caller. The waiter is registered
    // beforehand because the operation may finish right here, which is why the next line checks
    // `answered`.
    if (starts) runOperation(entry, m_alive, this, fk, std::move(operation));

    if (!waiter->answered) co_await waiter->waker.wait();
    if (waiter->error) std::rethrow_exception(waiter->error);
    co_return *waiter->response;
}

void SingleFlightRequestCoalescer::cancelAll()
{
    const auto entries = m_entries;
    m_entries.clear();
    QList<CancellationToken> tasks;
    for (const auto& entry : entries) {
        tasks.append(entry->task);
    }
    // Waiters are answered before the tokens are cancelled, so they get CancelledError and not
    // whatever the aborted operation throws.
    for (const auto& entry : entries) finish(entry, std::make_exception_ptr(CancelledError()), std::nullopt);
    for (const auto& task : tasks) task.cancel();
}

} // namespace tolvane
