/*
 * Serves page records from memory, from a read already running, or from a new read, in that order.
 * A process-wide generation number ties them together: stored records, running reads and waiting
 * callers each carry the number they began with, and a mismatch makes them unusable. Each read
 * fills a shared Flight and wakes its waiters, which hold the Flight themselves and so need no
 * cache to finish. To stop reads after an account change, markStale must come before clear.
 */
#include "TolvaneKit/stores/pages/PageMetadataCache.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Waker.h"

#include <mutex>

namespace tolvane {

namespace {

// One lock and one number serve all caches in the process; as function statics they are created on
// first use, whichever thread comes first.
std::mutex& pageStaleLock()
{
    static std::mutex m;
    return m;
}

quint64& pageStaleValue()
{
    static quint64 value = 0;
    return value;
}

} // namespace

// One read shared by its callers: done is set once, with either page or error filled before it.
struct PageMetadataCache::Flight {
    quint64 id = 0;
    quint64 stale = 0;
    CancellationToken token;
    bool done = false;
    std::optional<TolvanePage> page;
    std::exception_ptr error;
    QList<std::shared_ptr<Waker>> waiters;

    void finish()
    {
        done = true;
        // The list is emptied before anyone is woken, so a waiter that resumes inside wake cannot
        // disturb the loop.
        const QList<std::shared_ptr<Waker>> woken = std::exchange(waiters, {});
        for (const std::shared_ptr<Waker>& w : woken) w->wake();
    }
};

PageMetadataCache::PageMetadataCache(Clock* clock, qint64 ttlMs, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_ttlMs(ttlMs)
{
}

PageMetadataCache::~PageMetadataCache() = default;

void PageMetadataCache::markStale()
{
    std::lock_guard guard(pageStaleLock());
    ++pageStaleValue();
}

quint64 PageMetadataCache::staleGeneration()
{
    std::lock_guard guard(pageStaleLock());
    return pageStaleValue();
}

QDateTime PageMetadataCache::now() const
{
    return m_clock ? m_clock->now() : Clock::system()->now();
}

QCoro::Task<TolvanePage> PageMetadataCache::page(QString key, Load load)
{
    const quint64 generation = staleGeneration();
    if (const auto it = m_cached.constFind(key); it != m_cached.constEnd()) {
        // The age limit is exclusive: with 30000 ms, a record 29999 ms old is served and one 30000
        // ms old is read again.
        if (it->stale == generation && it->at.msecsTo(now()) < m_ttlMs) {
            TolvanePage stored = it->page; // a copy: the task's return takes its value
            co_return stored;
        }
    }
    std::shared_ptr<Flight> flight;
    if (const auto it = m_inflight.constFind(key); it != m_inflight.constEnd() && (*it)->stale == generation)
        flight = *it;
    else
        flight = start(key, generation, std::move(load));
    // Nothing of this cache is read after the wait: it may be gone.
    co_return co_await join(std::move(flight), generation);
}

QCoro::Task<TolvanePage> PageMetadataCache::join(std::shared_ptr<Flight> flight, quint64 generation)
{
    if (!flight->done) {
        auto waker = std::make_shared<Waker>();
        flight->waiters.append(waker);
        co_await waker->wait();
    }
    // The read's own error comes first, even if the generation has moved as well. Otherwise a
    // caller that began at generation 4 and wakes at 5 gets PageIdentityChanged instead of the
    // page.
    if (flight->error) std::rethrow_exception(flight->error);
    if (!flight->page || staleGeneration() != generation) throw PageIdentityChanged();
    TolvanePage page = *flight->page; // a copy: the task's return takes its value
    co_return page;
}

std::shared_ptr<PageMetadataCache::Flight> PageMetadataCache::start(const QString& key, quint64 generation, Load load)
{
    auto flight = std::make_shared<Flight>();
    flight->id = ++m_nextFlightId;
    flight->stale = generation;
    // A read of an older generation under the same key is replaced, and kept
    // aside until `clear` stops it.
    if (const auto it = m_inflight.constFind(key); it != m_inflight.constEnd()) m_replaced.append(*it);
    // Registered before the task starts, so a read that ends at once still finds its entry to
    // remove.
    m_inflight.insert(key, flight);
    QPointer<PageMetadataCache> self(this);
    // The task holds the flight weakly, and the cache through a QPointer, so it keeps neither
    // alive and must check both after the read.
    const std::weak_ptr<Flight> weak = flight;
    CancellationToken token;
    flight->token = token;
    OwnedTask::start(
        this, QStringLiteral("page record read"),
        [self, key, generation, load, weak](CancellationToken token) -> QCoro::Task<void> {
            std::optional<TolvanePage> page;
            std::exception_ptr error;
            try {
                QCoro::Task<TolvanePage> reading = load(token);
                page = co_await std::move(reading);
            } catch (...) {
                error = std::current_exception();
            }
            const std::shared_ptr<Flight> flight = weak.lock();
            if (self) {
                // A result from an older generation is not stored, though the flight is still
                // finished so that its waiters wake.
                if (page && !error && staleGeneration() == generation)
                    self->m_cached.insert(key, Entry{*page, self->now(), generation});
                if (flight) {
                    const auto it = self->m_inflight.constFind(key);
                    // The id is compared because a newer read may have taken the same key; a
                    // replaced read must not remove its successor.
                    if (it != self->m_inflight.constEnd() && (*it)->id == flight->id) self->m_inflight.remove(key);
                }
            }
            if (!flight) co_return;
            flight->page = std::move(page);
            flight->error = error;
            flight->finish();
        },
        token);
    return flight;
}

void PageMetadataCache::clear()
{
    m_cached.clear();
    // Reads of the current generation go on and store their results after the clear.
    const quint64 generation = staleGeneration();
    for (const std::shared_ptr<Flight>& flight : std::exchange(m_replaced, {}))
        if (!flight->done && flight->stale != generation) flight->token.cancel();
    for (auto it = m_inflight.begin(); it != m_inflight.end();) {
        if ((*it)->stale != generation) {
            // This copy keeps the flight alive once its entry is erased, so its token can still be
            // cancelled.
            const std::shared_ptr<Flight> flight = *it;
            it = m_inflight.erase(it);
            flight->token.cancel();
        } else {
            ++it;
        }
    }
}

} // namespace tolvane
