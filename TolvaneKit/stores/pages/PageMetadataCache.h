#pragma once
// Page records read recently, shared by every card of a conversation: a
// record is served for `ttl` (30 s) after it was read, every caller that asks
// for a page while it is being read shares that one read, and nothing read
// before an identity change (`markStale`, any thread) is kept or handed out
// after it. The caller passes the read itself (the cards pass a pages-client
// read of the page id).
//
// A read runs as a task of the cache, not of its caller: a caller that goes
// away does not stop it, and its result is still stored for the others; only
// `clear` stops reads of an older generation. Main thread (except `markStale`).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/pages/TolvanePage.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

namespace tolvane {

class Clock;

/// The read finished after the signed-in account changed; its result was dropped.
class PageIdentityChanged : public std::exception {
public:
    const char* what() const noexcept override { return "the signed-in account changed during the read"; }
};

class PageMetadataCache : public QObject {
    Q_OBJECT
public:
    using Load = std::function<QCoro::Task<TolvanePage>(CancellationToken)>;

    static constexpr qint64 defaultTtlMs = 30'000;

    /// `clock` (null: the system clock) dates the stored records.
    explicit PageMetadataCache(Clock* clock = nullptr, qint64 ttlMs = defaultTtlMs, QObject* parent = nullptr);
    ~PageMetadataCache() override;

    /// The record for `key`: stored, from a read under way, or from `load`.
    /// Throws what `load` throws, or PageIdentityChanged.
    QCoro::Task<TolvanePage> page(QString key, Load load);
    /// Drops every stored record and stops the reads of older generations.
    void clear();

    /// Moves the stale generation on (thread-safe).
    static void markStale();
    static quint64 staleGeneration();

    int storedCount() const { return int(m_cached.size()); }
    int readsUnderWay() const { return int(m_inflight.size()); }

    struct Flight;

private:
    struct Entry {
        TolvanePage page;
        QDateTime at;
        quint64 stale = 0;
    };
    static QCoro::Task<TolvanePage> join(std::shared_ptr<Flight> flight, quint64 generation);
    std::shared_ptr<Flight> start(const QString& key, quint64 generation, Load load);
    QDateTime now() const;

    QPointer<Clock> m_clock;
    qint64 m_ttlMs;
    QHash<QString, Entry> m_cached;
    QHash<QString, std::shared_ptr<Flight>> m_inflight;
    QList<std::shared_ptr<Flight>> m_replaced;
    quint64 m_nextFlightId = 0;
};

} // namespace tolvane
