// What the draft store stands on: its serial writer thread, the folder-sync
// thread that makes renames durable, the folder and file names, and reading,
// writing and deleting one file. The records and their promises are in
// SessionDraftDiskStore.cpp.
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"

#include "TolvaneKit/core/AtomicFileWriter.h"
#include "TolvaneKit/core/FileNames.h"
#include "TolvaneKit/core/Log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPromise>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

#include <condition_variable>
#include <deque>
#include <future>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

// The base class is initialised before the members, so `what()` gets its UTF-8 copy before the
// description is moved from. A code of 0, the default, stands for a failure without an errno.
SessionDraftDiskError::SessionDraftDiskError(QString description, int posixCode)
    : std::runtime_error(description.toStdString()), m_description(std::move(description)), m_code(posixCode)
{
}

// ---- The serial writer thread ----

class SessionDraftDiskStore::WriteQueue {
public:
    WriteQueue()
        : m_thread([this] { run(); })
    {
    }
    // Stopping does not discard work: `run` leaves its loop only once the queue is empty, so the
    // join waits for everything posted before. It must not run on the writer thread itself, which
    // would then join itself.
    ~WriteQueue()
    {
        {
            std::lock_guard guard(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void post(std::function<void()> work)
    {
        {
            std::lock_guard guard(m_mutex);
            m_work.push_back(std::move(work));
        }
        // One wake-up is enough because the writer thread is the only waiter. It comes after the
        // lock is released, so the woken thread need not block on the mutex at once.
        m_wake.notify_one();
    }
    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run()
    {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock guard(m_mutex);
                m_wake.wait(guard, [this] { return m_stopping || !m_work.empty(); });
                if (m_work.empty()) return; // stopping, and everything queued has run
                // The work is moved out under the lock but run without it, so other threads can
                // post meanwhile and the work itself may post more.
                work = std::move(m_work.front());
                m_work.pop_front();
            }
            try {
                // An exception leaving the thread function would end the process. This catch only
                // logs, so work that owes its caller a failure handler has to catch its own errors
                // first.
                work();
            } catch (...) {
                Log::failure(QStringLiteral("session draft queued work failed"));
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stopping = false;
    // Declared last on purpose: members are initialised in declaration order, and the thread
    // starts in the constructor and uses the mutex, the queue and the flag at once.
    std::thread m_thread;
};

namespace {

QString describeErrno(int code, const QString& path)
{
    return QStringLiteral("%1 (%2)").arg(qt_error_string(code), QFileInfo(path).fileName());
}

/// 0, or the errno of a sync that may have left a rename undurable.
int sessionDraftSyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int rc = ::fsync(fd);
    // Kept before `close`, which may overwrite errno. It means something only when `rc` shows a
    // failure.
    const int code = errno;
    ::close(fd);
    // Some file systems cannot sync a folder (EINVAL); only an I/O error means
    // the rename may not be durable.
    return rc != 0 && code == EIO ? code : 0;
}

// The throwing form, for the writer thread, where the failed sync can still be reported as the
// failure of the write that needed it.
void syncFolder(const QString& folder)
{
    if (const int code = sessionDraftSyncFolder(folder))
        throw SessionDraftDiskError(describeErrno(code, folder), code);
}

} // namespace

// ---- The folder-sync thread ----

// Every request raises `m_requested`; a sync takes the highest request at its
// start, so requests made while one runs share the next sync.
class SessionDraftDiskStore::FolderSyncer {
public:
    explicit FolderSyncer(QString folder)
        : m_folder(std::move(folder)), m_thread([this] { run(); })
    {
    }
    ~FolderSyncer()
    {
        {
            std::lock_guard guard(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        // The thread serves outstanding requests before it returns, so futures handed out by
        // `synced` are finished before the join ends.
        m_thread.join();
    }
    void request()
    {
        {
            std::lock_guard guard(m_mutex);
            ++m_requested;
        }
        // The thread and the callers of `wait` share this condition variable. Waking just one
        // could pick a waiting caller and leave the thread asleep with a request pending.
        m_wake.notify_all();
    }
    // Ready at once when nothing is outstanding, with the result of the latest sync, or an empty
    // string if none was ever requested. Otherwise the waiter is filed under the current request
    // number and finished by the first sync that covers it.
    QFuture<QString> synced()
    {
        std::lock_guard guard(m_mutex);
        if (m_synced >= m_requested) return QtFuture::makeReadyFuture(m_lastError);
        auto promise = std::make_shared<QPromise<QString>>();
        promise->start();
        QFuture<QString> future = promise->future();
        m_waiters.push_back({m_requested, std::move(promise)});
        return future;
    }
    void wait()
    {
        std::unique_lock guard(m_mutex);
        const quint64 target = m_requested;
        // The target is fixed at the call, so requests made later by other threads cannot prolong
        // the wait. A failed sync also advances `m_synced`, so this returns after a failure too;
        // the error is seen only through `synced`.
        m_wake.wait(guard, [&] { return m_synced >= target; });
    }
    quint64 count() const
    {
        std::lock_guard guard(m_mutex);
        return m_count;
    }
    void setHook(std::function<int()> hook)
    {
        std::lock_guard guard(m_mutex);
        m_hook = std::move(hook);
    }

private:
    void run()
    {
        std::unique_lock guard(m_mutex);
        for (;;) {
            m_wake.wait(guard, [this] { return m_stopping || m_requested > m_synced; });
            if (m_requested <= m_synced) return; // stopping, and every request is synced
            // Taken before the sync starts, since only renames made by then are covered. With
            // requests 1 and 2 pending the target is 2; if request 3 arrives during the sync,
            // `m_synced` becomes 2 and the loop goes round again for 3.
            const quint64 target = m_requested;
            // Copied so that the hook can run without the mutex and be replaced meanwhile. The
            // lock is dropped for the hook and the sync so that `request` does not block on the
            // disk.
            const std::function<int()> hook = m_hook;
            guard.unlock();
            int code = hook ? hook() : 0;
            if (code == 0) code = sessionDraftSyncFolder(m_folder);
            const QString error = code ? describeErrno(code, m_folder) : QString();
            if (code) Log::failure(QStringLiteral("session draft folder sync failed: %1").arg(error));
            guard.lock();
            // Advanced after a failed sync as well: the failure is reported once through
            // `m_lastError` and the waiters, and the folder is synced again only on a new request.
            m_synced = target;
            m_lastError = error;
            ++m_count;
            for (auto it = m_waiters.begin(); it != m_waiters.end();) {
                // Waiters for a later request stay for the next sync, because their rename may
                // have come after this one began.
                if (it->first > target) {
                    ++it;
                    continue;
                }
                it->second->addResult(error);
                it->second->finish();
                it = m_waiters.erase(it);
            }
            m_wake.notify_all();
        }
    }

    const QString m_folder;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    quint64 m_requested = 0;
    quint64 m_synced = 0;
    quint64 m_count = 0;
    QString m_lastError;
    std::vector<std::pair<quint64, std::shared_ptr<QPromise<QString>>>> m_waiters;
    std::function<int()> m_hook;
    bool m_stopping = false;
    // Last for the same reason as in `WriteQueue`: the thread reads the folder, the counters and
    // the condition variable as soon as it starts.
    std::thread m_thread;
};

// ---- Creation ----

SessionDraftDiskStore::SessionDraftDiskStore(std::optional<QString> directory)
    : m_alive(std::make_shared<int>(0))
{
    if (directory) {
        m_directory = *directory;
    } else {
        QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (base.isEmpty()) base = QDir::tempPath();
        m_directory = base + QStringLiteral("/SessionDrafts");
    }
    // The syncer exists before the queue, and the folder path before both, because queued work
    // relies on them from its first moment.
    m_folderSync = std::make_unique<FolderSyncer>(m_directory);
    m_queue = std::make_unique<WriteQueue>();
    // A process killed inside a commit leaves its temporary copy behind; the
    // writer thread clears those before any other work of this store.
    enqueue([this] { removeStaleTemporaries(); });
}

void SessionDraftDiskStore::removeStaleTemporaries()
{
    // QSaveFile's copy of a draft file: "<64 hex digits>.json.XXXXXX".
    static const QRegularExpression temporary(QStringLiteral("^[0-9a-f]{64}\\.json\\.[^./]{6}$"));
    // No write of this store is under way meanwhile.
    std::lock_guard writeGuard(m_writeLock);
    // The name filter is only a coarse first pass: six arbitrary characters after ".json.". The
    // expression below then demands the 64 hex digits directly before ".json.", which also spares
    // the temporary of a recovery copy, whose stem is followed by ".recovery.".
    const QStringList names = QDir(m_directory).entryList({QStringLiteral("*.json.??????")},
                                                          QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        if (!temporary.match(name).hasMatch()) continue;
        const QString path = m_directory + QLatin1Char('/') + name;
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            Log::failure(QStringLiteral("draft temporary not removed: ") + describeErrno(errno, path));
    }
}

SessionDraftDiskStore::~SessionDraftDiskStore()
{
    // Dropped first, so handlers already posted to the main thread find their weak pointer expired
    // and do nothing. The queue goes next and finishes its work; the syncer goes last because that
    // work may still request a folder sync.
    m_alive.reset();
    m_queue.reset();
    m_folderSync.reset();
}

SessionDraftDiskStore& SessionDraftDiskStore::shared()
{
    static SessionDraftDiskStore store;
    return store;
}

QString SessionDraftDiskStore::fileStem(const QString& key)
{
    QString name = FileNames::jsonFileName(key);
    // Cuts the five characters of ".json", leaving the bare stem to which `filePath` and the
    // recovery names add their own endings.
    name.chop(5);
    return name;
}

QString SessionDraftDiskStore::filePath(const QString& key) const
{
    return m_directory + QLatin1Char('/') + fileStem(key) + QStringLiteral(".json");
}

bool SessionDraftDiskStore::isOnWriteQueue() const
{
    return m_queue && m_queue->isCurrent();
}

void SessionDraftDiskStore::enqueue(std::function<void()> work)
{
    m_queue->post(std::move(work));
}

void SessionDraftDiskStore::onMain(std::function<void()> call) const
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main event loop to deliver to, so the call is
    // dropped.
    if (!app || !call) return;
    std::weak_ptr<int> alive = m_alive;
    // Queued even when the caller is already on the main thread, so a handler never runs inside
    // the store call that caused it or under that call's locks. Whether the store still lives is
    // checked on delivery, not here.
    QMetaObject::invokeMethod(
        app,
        [alive, call = std::move(call)] {
            if (alive.lock()) call();
        },
        Qt::QueuedConnection);
}

// ---- File access ----

bool SessionDraftDiskStore::isMissingFileError(int posixCode, const QString& path)
{
    // The errno alone is not taken as proof: a second look with `stat` must also find nothing. If
    // the file has appeared in between, the answer is false and the original error counts as a
    // real failure.
    if (posixCode != ENOENT && posixCode != ENOTDIR) return false;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) return false;
    return errno == ENOENT || errno == ENOTDIR;
}

QByteArray SessionDraftDiskStore::readFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        throw SessionDraftDiskError(describeErrno(code, path), code);
    }
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        // A read may return fewer bytes than asked, so only 0 marks the end. A file of 40000 bytes
        // typically takes reads of 16384, 16384 and 7232 bytes, then the 0. An interrupted read is
        // simply repeated.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            throw SessionDraftDiskError(describeErrno(code, path), code);
        }
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

void SessionDraftDiskStore::writeFileSynced(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes a temporary file, syncs it in commit() and renames it
    // into place; the folder is synced after the rename. Every file of this
    // store lies in its folder.
    const WriteResult result = AtomicFileWriter::writeNow(path, bytes);
    // Carries code 0, so `isMissingFileError` cannot mistake a failed write for a missing file.
    if (!result.ok()) throw SessionDraftDiskError(result.error);
    // On the writer thread the caller can afford to wait, and a sync error is thrown to it.
    // Elsewhere the sync is only requested, and its outcome is learned through `folderSynced`.
    if (isOnWriteQueue()) syncFolder(m_directory);
    else m_folderSync->request();
}

void SessionDraftDiskStore::writeRecoverySynchronously(const QByteArray& bytes, const QString& key)
{
    // The fresh UUID gives every copy its own name, so one recovery copy does not replace another
    // and no write order is needed.
    const QString name = fileStem(key) + QStringLiteral(".recovery.")
                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
    writeFileSynced(m_directory + QLatin1Char('/') + name, bytes);
}

void SessionDraftDiskStore::deleteFile(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0) return;
    const int code = errno;
    if (isMissingFileError(code, path)) return;
    throw SessionDraftDiskError(describeErrno(code, path), code);
}

// ---- Waiting for the writes ----

void SessionDraftDiskStore::flushWrites()
{
    // The writer thread would wait here for work that only it can run.
    if (isOnWriteQueue()) return;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // The queue is serial, so once this marker runs, everything posted before it has finished.
    // Capturing the local promise by reference works because this function does not return before
    // the marker has run. The folder wait comes second, to include syncs requested by that work.
    enqueue([&done] { done.set_value(); });
    finished.wait();
    m_folderSync->wait();
}

QFuture<QString> SessionDraftDiskStore::folderSynced()
{
    return m_folderSync->synced();
}

quint64 SessionDraftDiskStore::folderSyncCount() const
{
    return m_folderSync->count();
}

void SessionDraftDiskStore::setFolderSyncHookForTesting(std::function<int()> hook)
{
    m_folderSync->setHook(std::move(hook));
}

} // namespace tolvane
