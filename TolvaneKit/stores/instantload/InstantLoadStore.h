#pragma once
// Small JSON copies on disk, one file per key, so the session list and recent
// conversations paint before the home server answers.
//
// Every write carries a write-order number taken when the write is asked
// for: a write asked for earlier never replaces one asked for later, even
// when it reaches the disk afterwards. Deferred writes and `performLater`
// jobs run one after another on the store's own worker thread; a job's writes
// share the number the job took when it was queued. Jobs hold the store
// weakly: a job whose store is gone does nothing.
//
// Locks: `writeLock` is held across one whole write (admission, folder, file)
// and `lock` is taken inside it; nothing takes them the other way round.
//
// A suspended store (signed out, another account) refuses every write
// silently. `clearAll` suspends, forgets every admitted number and removes the
// folder. Files live in the folder named by the lowercase hex SHA-256 of the
// key plus ".json"; folders 0700, files 0600, written atomically.

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tolvane {

namespace instantload {

/// Seconds since 1 January 2001 00:00:00 UTC (the copies' date form).
double referenceSeconds(const QDateTime& date);
/// The date of a number of seconds since 1 January 2001 UTC; fails with a
/// JsonError for a number that is not finite or out of range.
QDateTime fromReferenceSeconds(double seconds, const QString& path = {});
/// A required date member in the copies' form.
QDateTime decodeDate(const QJsonValue& value, const QString& path);

} // namespace instantload

class InstantLoadWorker;

/// What tells one copy on disk from another written later at the same path.
struct InstantLoadCopyIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const InstantLoadCopyIdentity&) const = default;
};

class InstantLoadStore : public std::enable_shared_from_this<InstantLoadStore> {
public:
    /// A store on `directory`; without one, the application data folder's
    /// "InstantLoad". With no application data folder the store keeps no
    /// copies at all (reads find nothing, writes are dropped). Creates nothing
    /// on disk.
    static std::shared_ptr<InstantLoadStore> create(std::optional<QString> directory = std::nullopt);
    /// The process-wide store, made on first use.
    static std::shared_ptr<InstantLoadStore> shared();
    /// The application data folder + "/InstantLoad", or nothing when the
    /// platform names no application data folder.
    static std::optional<QString> defaultDirectory();
    /// The file name of a key: 64 lowercase hex digits of SHA-256 + ".json".
    static QString fileName(const QString& key);

    ~InstantLoadStore();
    InstantLoadStore(const InstantLoadStore&) = delete;
    InstantLoadStore& operator=(const InstantLoadStore&) = delete;

    /// The folder of the copies; empty when the store keeps none.
    const QString& directory() const { return m_dir; }
    bool keepsCopies() const { return !m_dir.isEmpty(); }
    /// The file path of a key (empty when the store keeps no copies).
    QString path(const QString& key) const;

    bool hasValue(const QString& key) const;
    /// The file's bytes; nothing when missing or unreadable.
    std::optional<QByteArray> data(const QString& key) const;

    /// Reads and decodes on the calling thread (through `T::fromBytes` where
    /// T has one, else `json::decode`). A missing file gives nothing
    /// silently; a file that does not decode is logged once and gives
    /// nothing, and the worker removes that very file (its device, inode,
    /// size and change times): a copy saved after it is never removed.
    template <class T> std::optional<T> decode(const QString& key)
    {
        std::optional<T> out;
        decodeWith(key, [&out](const QByteArray& bytes) {
            // Records that read their bytes directly skip the QJsonDocument.
            if constexpr (requires { T::fromBytes(bytes); }) out = T::fromBytes(bytes);
            else out = json::decode<T>(json::parse(bytes), {});
        });
        return out;
    }

    /// `decode` on a worker thread, resuming on the caller's thread. The
    /// worker holds the store weakly and gives nothing when it is gone.
    template <class T> QCoro::Task<std::optional<T>> decodeAsync(QString key)
    {
        std::weak_ptr<InstantLoadStore> weak = weak_from_this();
        // The value travels in a box that is emptied here, so the future's
        // own copy (released later, on this thread) costs nothing to free.
        using Box = std::shared_ptr<std::optional<T>>;
        QFuture<Box> future = QtConcurrent::run([weak, key]() -> Box {
            auto box = std::make_shared<std::optional<T>>();
            if (const auto store = weak.lock()) *box = store->template decode<T>(key);
            return box;
        });
        const Box box = co_await future;
        std::optional<T> value = std::move(*box);
        box->reset();
        co_return value;
    }

    /// Writes now on the calling thread, with a number taken now.
    void save(const QByteArray& bytes, const QString& key);
    /// Takes a number now and writes on the worker.
    void saveLater(QByteArray bytes, const QString& key);

    /// Encodes `value.toJson()` and writes it now; the number is taken only
    /// once encoding succeeded. A value that cannot be encoded is logged and
    /// nothing is written.
    template <class T> void encode(const T& value, const QString& key)
    {
        encodeWith([&value] { return encodeBytes(value); }, key);
    }
    /// Queues a job that encodes and writes on the worker with the job's number.
    template <class T> void encodeLater(T value, const QString& key)
    {
        performLater([self = weak_from_this(), value = std::move(value), key] {
            if (const auto store = self.lock()) store->encode(value, key);
        });
    }
    /// Encodes with `produce` (which may throw) and writes as `encode` does.
    void encodeWith(const std::function<QByteArray()>& produce, const QString& key);

    /// Takes a number now and runs `work` on the worker; every write `work`
    /// makes carries that number (a `performLater` inside shares it).
    void performLater(std::function<void()> work);
    /// Deletes the key's file: at once on the worker, else as a queued job.
    /// Failures are ignored.
    void remove(const QString& key);
    /// Waits for every job queued so far; returns at once on the worker.
    void flushWrites();
    /// Suspends, forgets every admitted number and removes the folder.
    void clearAll();
    /// Ends a suspension.
    void resume();
    /// Binds the folder to `account` (main thread): the same account resumes;
    /// another one suspends, then a job wipes the folder, resumes and writes
    /// the marker; no readable marker resumes and writes it.
    void adopt(const QString& account);

    bool isSuspended() const;
    /// True on this store's worker thread.
    bool isOnWriteQueue() const;
    /// The last write-order number handed out.
    qint64 writeGeneration() const;

    /// Registers `clearAll` of this store as a sign-out cleanup through
    /// `addCleanup` (weakly held).
    void joinSignOut(const std::function<void(std::function<void()>)>& addCleanup);

private:
    explicit InstantLoadStore(QString directory);

    template <class T> static QByteArray encodeBytes(const T& value)
    {
        if constexpr (requires { value.toOrderedBytes(); }) return value.toOrderedBytes();
        else return json::toBytes(json::ObjectWriter::encode(value));
    }

    void decodeWith(const QString& key, const std::function<void(const QByteArray&)>& decoder);
    /// The file's bytes with the identity of the file they were read from.
    std::optional<std::pair<QByteArray, InstantLoadCopyIdentity>> readCopy(const QString& key) const;
    /// Removes the key's file only while it is still the file `identity`
    /// names (under the write lock, so no save lands in between).
    void removeIfSame(const QString& key, const InstantLoadCopyIdentity& identity);
    void removeFileIfSame(const QString& key, const InstantLoadCopyIdentity& identity);
    qint64 takeOrder();
    bool reserveWrite(const QString& key, qint64 generation);
    void write(const QByteArray& bytes, const QString& key, qint64 generation);
    void enqueue(std::function<void()> job);
    void removeFile(const QString& key);
    void removeDirectory();

    const QString m_dir;
    std::mutex m_writeLock;
    mutable std::mutex m_lock;
    qint64 m_writeGeneration = 0;             // guarded by m_lock
    QHash<QString, qint64> m_writtenGeneration; // guarded by m_lock
    bool m_suspended = false;                 // guarded by m_lock
    std::shared_ptr<InstantLoadWorker> m_worker;
};

} // namespace tolvane
