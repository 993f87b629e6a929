/*
 * Keeps one file per key in a folder, written on the calling thread or by a single worker. Each
 * write carries an order number, and `reserveWrite` refuses one lower than the last accepted for
 * its key, so a queued save that runs late cannot replace a newer direct one. `m_lock` guards the
 * numbers and the suspended flag, while `m_writeLock` holds a check and its file change together.
 * `clearAll` and a change of account suspend writes before the folder is removed; `resume`, called
 * directly or through `adopt`, lets them in again.
 */
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"

#include "TolvaneKit/core/AtomicFileWriter.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>

#include <sys/stat.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <thread>

namespace tolvane {

namespace instantload {

namespace {
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}
} // namespace

double referenceSeconds(const QDateTime& date)
{
    // Half past one second into 2001 UTC gives 1.5 with its milliseconds kept as a fraction;
    // earlier dates give negative numbers.
    return static_cast<double>(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds, const QString& path)
{
    // About ±10,000 years either side; keeps the millisecond count in range.
    constexpr double limit = 3.0e11;
    // NaN compares false with both limits, so it needs the separate finite test.
    if (!std::isfinite(seconds) || seconds > limit || seconds < -limit)
        json::fail(path, QStringLiteral("date out of range"));
    // Rounds to whole milliseconds: 1.2346 s becomes 1235 ms.
    const auto ms = json::toInt64(std::round(seconds * 1000.0));
    if (!ms) json::fail(path, QStringLiteral("date out of range"));
    return referenceDate().addMSecs(*ms);
}

QDateTime decodeDate(const QJsonValue& value, const QString& path)
{
    return fromReferenceSeconds(json::decodeDouble(value, path), path);
}

} // namespace instantload

namespace {

/// The job running on this thread: its store and write-order number.
struct RunningJob {
    const InstantLoadStore* store = nullptr;
    std::optional<qint64> order;
};
// One per thread, so an order number is seen only by code running inside a `performLater` job;
// `takeOrder` relies on this.
thread_local RunningJob t_job;

const QString kAccountKey = QStringLiteral("account");

} // namespace

/// One serial worker thread: runs jobs one after another in queueing order.
/// The thread keeps this object alive, so a store may go away (even from a
/// job on the thread itself) while jobs remain.
class InstantLoadWorker : public std::enable_shared_from_this<InstantLoadWorker> {
public:
    static std::shared_ptr<InstantLoadWorker> start()
    {
        auto worker = std::make_shared<InstantLoadWorker>();
        worker->m_thread = std::thread([self = worker] { self->run(); });
        worker->m_threadId = worker->m_thread.get_id();
        return worker;
    }

    void submit(std::function<void()> job)
    {
        {
            std::lock_guard guard(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    bool isCurrent() const { return std::this_thread::get_id() == m_threadId; }

    /// Lets the queued jobs run, then ends the thread. Joins unless called
    /// from the thread itself.
    void stop()
    {
        {
            std::lock_guard guard(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        // The last reference to a store may be dropped inside a job, which brings its destructor
        // onto this thread. A thread cannot join itself, so it is detached and finishes the queue
        // alone.
        if (isCurrent()) m_thread.detach();
        else if (m_thread.joinable()) m_thread.join();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(m_mutex);
                m_wake.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
                // Stopping ends the loop only when the queue is empty, so jobs queued earlier
                // still get their turn.
                if (m_jobs.empty()) return;
                // Moved out under the lock but run after its release, so a job can submit further
                // jobs without deadlock.
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // An exception leaving the thread function would terminate the process, so a failed
            // job is logged and the next one runs.
            try {
                job();
            } catch (const std::exception& e) {
                Log::failure(QStringLiteral("instant load job failed: ") + QString::fromUtf8(e.what()));
            } catch (...) {
                Log::failure(QStringLiteral("instant load job failed"));
            }
        }
    }

    std::thread m_thread;
    // Kept separately because a detached or joined `std::thread` no longer gives its id.
    std::thread::id m_threadId;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs; // guarded by m_mutex
    bool m_stopping = false;                  // guarded by m_mutex
};

std::optional<QString> InstantLoadStore::defaultDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) return std::nullopt;
    return QDir(base).filePath(QStringLiteral("InstantLoad"));
}

std::shared_ptr<InstantLoadStore> InstantLoadStore::create(std::optional<QString> directory)
{
    QString dir = directory ? *directory : defaultDirectory().value_or(QString());
    return std::shared_ptr<InstantLoadStore>(new InstantLoadStore(std::move(dir)));
}

std::shared_ptr<InstantLoadStore> InstantLoadStore::shared()
{
    static const std::shared_ptr<InstantLoadStore> store = create();
    return store;
}

InstantLoadStore::InstantLoadStore(QString directory)
    : m_dir(std::move(directory))
    , m_worker(InstantLoadWorker::start())
{
}

InstantLoadStore::~InstantLoadStore()
{
    // Weak pointers to this store can no longer be locked by now, so saves still in the queue are
    // skipped, not written. Call `flushWrites` beforehand if they must reach the disk.
    m_worker->stop();
}

QString InstantLoadStore::fileName(const QString& key)
{
    // The hash turns a key of any length, with brackets, quotes or slashes, into 64 hex digits
    // that fit a file name.
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".json");
}

QString InstantLoadStore::path(const QString& key) const
{
    if (m_dir.isEmpty()) return {};
    return QDir(m_dir).filePath(fileName(key));
}

bool InstantLoadStore::hasValue(const QString& key) const
{
    return keepsCopies() && QFileInfo::exists(path(key));
}

std::optional<QByteArray> InstantLoadStore::data(const QString& key) const
{
    if (!keepsCopies()) return std::nullopt;
    QFile file(path(key));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read that broke off part way counts as no copy, so callers never get truncated bytes from
    // it.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

namespace {

InstantLoadCopyIdentity instantLoadIdentityOf(const struct stat& st)
{
    // A file system may reuse an inode number, so size and times are compared as well. Times are
    // in nanoseconds: 2 s and 5 ns become 2,000,000,005.
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

} // namespace

std::optional<std::pair<QByteArray, InstantLoadCopyIdentity>> InstantLoadStore::readCopy(const QString& key) const
{
    if (!keepsCopies()) return std::nullopt;
    QFile file(path(key));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The identity of the open file itself: a save renames a new file over
    // the path, so what is read and what is named stay the same file.
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return std::make_pair(std::move(bytes), instantLoadIdentityOf(st));
}

void InstantLoadStore::decodeWith(const QString& key, const std::function<void(const QByteArray&)>& decoder)
{
    const auto copy = readCopy(key);
    // A file that cannot be read is left alone; only one whose bytes the decoder rejects is
    // dropped.
    if (!copy) return;
    QString failure;
    try {
        decoder(copy->first);
        return;
    } catch (const JsonError& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    Log::failure(QStringLiteral("instant load copy unreadable, dropped: ") + failure);
    removeIfSame(key, copy->second);
}

void InstantLoadStore::removeFileIfSame(const QString& key, const InstantLoadCopyIdentity& identity)
{
    if (!keepsCopies()) return;
    // Keeps `write` from putting a new file in place between the comparison and the removal.
    std::lock_guard writing(m_writeLock);
    const QByteArray file = QFile::encodeName(path(key));
    struct stat st {};
    if (::stat(file.constData(), &st) != 0) return;
    if (instantLoadIdentityOf(st) != identity) return; // a later save: kept
    QFile::remove(path(key));
}

void InstantLoadStore::removeIfSame(const QString& key, const InstantLoadCopyIdentity& identity)
{
    if (isOnWriteQueue()) {
        removeFileIfSame(key, identity);
        return;
    }
    // A newer save may replace the file before this job runs; the stored identity then spares it.
    enqueue([self = weak_from_this(), key, identity] {
        if (const auto store = self.lock()) store->removeFileIfSame(key, identity);
    });
}

qint64 InstantLoadStore::takeOrder()
{
    // Writes inside a job use the number from when the job was queued. If a job is queued as 5 and
    // a direct save of the same key takes 6, the job's later write still counts as 5 and is
    // refused.
    if (t_job.store == this && t_job.order) return *t_job.order;
    std::lock_guard guard(m_lock);
    return ++m_writeGeneration;
}

bool InstantLoadStore::reserveWrite(const QString& key, qint64 generation)
{
    std::lock_guard guard(m_lock);
    if (m_suspended) return false;
    const auto held = m_writtenGeneration.constFind(key);
    if (held != m_writtenGeneration.cend()) {
        // An equal number passes, because one job may write the same key more than once under its
        // single number.
        if (generation < *held) return false;
    } else if (generation < 0) {
        return false;
    }
    m_writtenGeneration.insert(key, generation);
    return true;
}

void InstantLoadStore::write(const QByteArray& bytes, const QString& key, qint64 generation)
{
    // Held across both the order check and the file write; otherwise two threads could pass the
    // check in order and reach the disk in reverse. `m_lock` is taken inside this lock, never the
    // other way round.
    std::lock_guard writing(m_writeLock);
    if (!reserveWrite(key, generation)) return;
    if (!keepsCopies()) return;
    // The atomic writer makes missing folders 0700 and the file 0600.
    const WriteResult result = AtomicFileWriter::writeNow(path(key), bytes);
    if (!result.ok()) Log::failure(QStringLiteral("instant load save failed: ") + result.error);
}

void InstantLoadStore::enqueue(std::function<void()> job)
{
    m_worker->submit(std::move(job));
}

void InstantLoadStore::save(const QByteArray& bytes, const QString& key)
{
    write(bytes, key, takeOrder());
}

void InstantLoadStore::saveLater(QByteArray bytes, const QString& key)
{
    // Taken at the time of the call, so the save ranks by when it was asked for and not by when
    // the worker reaches it.
    const qint64 order = takeOrder();
    enqueue([self = weak_from_this(), bytes = std::move(bytes), key, order] {
        if (const auto store = self.lock()) store->write(bytes, key, order);
    });
}

void InstantLoadStore::encodeWith(const std::function<QByteArray()>& produce, const QString& key)
{
    QByteArray bytes;
    try {
        bytes = produce();
    } catch (const JsonError& e) {
        Log::failure(QStringLiteral("instant load encode failed: ") + e.text());
        // Nothing is written and no order number is taken, so an earlier copy under this key
        // stays.
        return;
    } catch (const std::exception& e) {
        Log::failure(QStringLiteral("instant load encode failed: ") + QString::fromUtf8(e.what()));
        return;
    }
    write(bytes, key, takeOrder());
}

void InstantLoadStore::performLater(std::function<void()> work)
{
    const qint64 order = takeOrder();
    enqueue([self = weak_from_this(), work = std::move(work), order] {
        const auto store = self.lock();
        if (!store) return;
        // Put back after the work, even when it throws, so the next job on this thread does not
        // inherit this order number.
        const RunningJob outer = t_job;
        t_job = RunningJob{store.get(), order};
        try {
            work();
        } catch (...) {
            t_job = outer;
            throw;
        }
        t_job = outer;
    });
}

void InstantLoadStore::removeFile(const QString& key)
{
    if (keepsCopies()) QFile::remove(path(key));
}

void InstantLoadStore::remove(const QString& key)
{
    if (isOnWriteQueue()) {
        removeFile(key);
        return;
    }
    // Queued behind saves already waiting, so a removal asked for after a `saveLater` also takes
    // effect after it.
    enqueue([self = weak_from_this(), key] {
        if (const auto store = self.lock()) store->removeFile(key);
    });
}

void InstantLoadStore::flushWrites()
{
    // Waiting on the worker itself would never end, since the marker job could not start before
    // the current job returned.
    if (isOnWriteQueue()) return;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> reached = done->get_future();
    // Jobs run in queueing order, so once this one runs, those queued before it are done.
    enqueue([done] { done->set_value(); });
    reached.wait();
}

void InstantLoadStore::removeDirectory()
{
    if (!keepsCopies()) return;
    QDir dir(m_dir);
    if (!QFileInfo::exists(m_dir)) return;
    const bool removed = QFileInfo(m_dir).isDir() ? dir.removeRecursively() : QFile::remove(m_dir);
    if (!removed || QFileInfo::exists(m_dir))
        Log::failure(QStringLiteral("instant load clear failed: could not remove ") + m_dir);
}

void InstantLoadStore::clearAll()
{
    {
        // Suspends before the removal is queued, so saves that run after this point are refused
        // and do not bring files back. Later writes stay refused until `resume`, or an `adopt`
        // that leads to it.
        std::lock_guard guard(m_lock);
        m_suspended = true;
        m_writtenGeneration.clear();
    }
    if (isOnWriteQueue()) {
        removeDirectory();
        return;
    }
    enqueue([self = weak_from_this()] {
        if (const auto store = self.lock()) store->removeDirectory();
    });
}

void InstantLoadStore::resume()
{
    std::lock_guard guard(m_lock);
    m_suspended = false;
}

void InstantLoadStore::adopt(const QString& account)
{
    const QByteArray marker = account.toUtf8();
    std::optional<QString> stored;
    if (const auto bytes = data(kAccountKey)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(*bytes);
        // A marker that is not valid UTF-8 is treated as if there were none.
        if (!utf8.hasError()) stored = std::move(text);
    }
    if (stored && *stored == account) {
        resume();
        return;
    }
    // Another account's copies are present: writes stop at once, while the removal waits its turn
    // on the worker.
    if (stored) {
        {
            std::lock_guard guard(m_lock);
            m_suspended = true;
            m_writtenGeneration.clear();
        }
        performLater([self = weak_from_this(), marker] {
            const auto store = self.lock();
            if (!store) return;
            // The order matters: a marker saved before the removal would be deleted with the
            // folder, and one saved before `resume` would be refused.
            store->removeDirectory();
            store->resume();
            store->save(marker, kAccountKey);
        });
        return;
    }
    // With no readable marker the folder's contents are kept and the account is recorded for the
    // next call.
    resume();
    saveLater(marker, kAccountKey);
}

bool InstantLoadStore::isSuspended() const
{
    std::lock_guard guard(m_lock);
    return m_suspended;
}

bool InstantLoadStore::isOnWriteQueue() const
{
    return m_worker->isCurrent();
}

qint64 InstantLoadStore::writeGeneration() const
{
    std::lock_guard guard(m_lock);
    return m_writeGeneration;
}

void InstantLoadStore::joinSignOut(const std::function<void(std::function<void()>)>& addCleanup)
{
    // The cleanup holds the store weakly, so being registered does not keep it alive; if it is
    // gone, the cleanup does nothing.
    addCleanup([self = weak_from_this()] {
        if (const auto store = self.lock()) store->clearAll();
    });
}

} // namespace tolvane
