#pragma once
// Serial, atomic disk writes. Every write goes through one worker thread, in
// submission order, through QSaveFile; folders are made 0700 and files 0600.
// Each submission takes a write-order number per path: a write whose number is
// older than one already written for that path is skipped, so an older write
// never replaces a newer one. A failed write reports failure; it is never
// recorded as saved.

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <mutex>

class QThreadPool;

namespace tolvane {

enum class WriteOutcome { Written, SkippedAsStale, Failed };

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::Failed;
    QString error; // filled when Failed
    bool ok() const { return outcome != WriteOutcome::Failed; }
};

class AtomicFileWriter {
public:
    AtomicFileWriter();
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// The process-wide writer.
    static AtomicFileWriter& shared();

    /// Takes the next write-order number for `path`.
    quint64 nextOrder(const QString& path);

    /// Queues a write with a fresh order number.
    QFuture<WriteResult> write(const QString& path, const QByteArray& bytes);
    /// Queues a write with an order number taken earlier with `nextOrder`.
    QFuture<WriteResult> write(const QString& path, const QByteArray& bytes, quint64 order);
    /// Queues removal of a file (ordered like a write).
    QFuture<WriteResult> remove(const QString& path);

    /// Waits until everything queued so far is on disk.
    void flush();

    /// Writes synchronously on the calling thread (same rules, no order check).
    static WriteResult writeNow(const QString& path, const QByteArray& bytes);

private:
    WriteResult perform(const QString& path, const QByteArray* bytes, quint64 order);

    std::unique_ptr<QThreadPool> m_pool;
    // Waiting on a queued write can run it on the waiting thread while the
    // worker runs another: one write at a time, so the order check holds.
    std::mutex m_performing;
    std::mutex m_mutex;
    QHash<QString, quint64> m_issued;  // guarded by m_mutex
    QHash<QString, quint64> m_written; // guarded by m_mutex
};

} // namespace tolvane
