#pragma once
// The newest finished connection traces, in memory and in one JSON file, so
// that they survive restarts and can be summarised and sent home. At most 50,
// newest first; the 51st drops the oldest. Every finished trace reaches it
// through the recorder's `complete()` (it is the application's trace sink).
//
// The file is a JSON array of traces, newest first. A file that is missing,
// unreadable, not an array of traces, or holds one trace that does not read,
// gives an empty ring (silently); the next change replaces it. A longer file
// is cut to its first 50.
//
// Writes: every change raises a generation; a write takes the contents of
// the moment it runs, so a burst of changes costs one write of the newest
// state and an older list is never written after a newer one. Writes go
// through `AtomicFileWriter::writeNow` (folders 0700, file 0600, replaced in
// one step) on the ring's own serial worker (asynchronous persistence) or on
// the caller's thread (synchronous persistence, for explicit files in tests
// and tools). A failed write logs "connection trace save failed: <reason>"
// and is not counted as written: the next change or `flushWrites()` writes
// again. The UI layer calls `flushWrites()` when the application stops being
// active and before it quits, so a quit loses nothing.
//
// Safe to use from any thread; one lock guards the list and generations, held
// only for in-memory work, never during disk work.

#include "TolvaneKit/diagnostics/ConnectionTrace.h"
#include "TolvaneKit/diagnostics/ConnectionTraceSink.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <optional>

class QThreadPool;

namespace tolvane {

class ConnectionTraceRing final : public ConnectionTraceSink {
public:
    enum class Persistence {
        /// A change queues its write and returns at once.
        asynchronous,
        /// A change returns after its write ran.
        synchronous,
    };

    /// AppDataLocation + "/ConnectionSpeed/connection-traces.json" (the
    /// temporary folder when the system names no data folder).
    static QString defaultFilePath();

    /// Loads `filePath` (none: a ring in memory only, which never writes).
    explicit ConnectionTraceRing(std::optional<QString> filePath, Persistence persistence = Persistence::asynchronous);
    /// Waits for a write in progress, then writes what is not yet on disk
    /// (once, in place of the writes still queued).
    ~ConnectionTraceRing() override;
    ConnectionTraceRing(const ConnectionTraceRing&) = delete;
    ConnectionTraceRing& operator=(const ConnectionTraceRing&) = delete;

    /// A copy of the traces, newest first.
    QList<ConnectionTrace> recent() const;
    /// Puts `trace` first, drops the surplus from the end, then persists.
    void append(const ConnectionTrace& trace) override;
    /// Empties the ring and writes an empty array.
    void clear();
    /// Returns once every queued write ran and the current contents are on
    /// disk (or their write failed once more). Never call it from the ring's
    /// own worker.
    void flushWrites();

    const std::optional<QString>& filePath() const { return m_filePath; }
    /// Whether every change so far is on disk.
    bool isWritten() const;

    /// A ring file's traces: a JSON array read strictly (throws JsonError).
    static QList<ConnectionTrace> decodeFile(const QByteArray& bytes);
    /// The file form of `traces`: a compact JSON array.
    static QByteArray encodeFile(const QList<ConnectionTrace>& traces);

private:
    void persist();
    /// Writes the current contents if a change is not yet written. Serialised
    /// by `m_writing`.
    void flushLatestIfDirty();

    const std::optional<QString> m_filePath;
    const Persistence m_persistence;
    std::unique_ptr<QThreadPool> m_writeQueue;

    mutable std::mutex m_lock;
    QList<ConnectionTrace> m_traces; // guarded by m_lock
    quint64 m_dirtyGeneration = 0;   // guarded by m_lock
    quint64 m_writtenGeneration = 0; // guarded by m_lock

    // Held for one whole write, before m_lock and never inside it.
    std::mutex m_writing;
};

} // namespace tolvane
