#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"

#include "TolvaneKit/core/AtomicFileWriter.h"
#include "TolvaneKit/core/FileNames.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/drafts/SessionDraftRecoveryMerger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPromise>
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
                work = std::move(m_work.front());
                m_work.pop_front();
            }
            try {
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
    const int code = errno;
    ::close(fd);
    // Some file systems cannot sync a folder (EINVAL); only an I/O error means
    // the rename may not be durable.
    return rc != 0 && code == EIO ? code : 0;
}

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
        m_thread.join();
    }
    void request()
    {
        {
            std::lock_guard guard(m_mutex);
            ++m_requested;
        }
        m_wake.notify_all();
    }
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
            const quint64 target = m_requested;
            const std::function<int()> hook = m_hook;
            guard.unlock();
            int code = hook ? hook() : 0;
            if (code == 0) code = sessionDraftSyncFolder(m_folder);
            const QString error = code ? describeErrno(code, m_folder) : QString();
            if (code) Log::failure(QStringLiteral("session draft folder sync failed: %1").arg(error));
            guard.lock();
            m_synced = target;
            m_lastError = error;
            ++m_count;
            for (auto it = m_waiters.begin(); it != m_waiters.end();) {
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
    m_folderSync = std::make_unique<FolderSyncer>(m_directory);
    m_queue = std::make_unique<WriteQueue>();
}

SessionDraftDiskStore::~SessionDraftDiskStore()
{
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
    if (!app || !call) return;
    std::weak_ptr<int> alive = m_alive;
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
    if (!result.ok()) throw SessionDraftDiskError(result.error);
    if (isOnWriteQueue()) syncFolder(m_directory);
    else m_folderSync->request();
}

void SessionDraftDiskStore::writeRecoverySynchronously(const QByteArray& bytes, const QString& key)
{
    const QString name = fileStem(key) + QStringLiteral(".recovery.")
                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
    writeFileSynced(m_directory + QLatin1Char('/') + name, bytes);
}

// ---- Reading ----

SessionDraftDiskLoadResult SessionDraftDiskStore::loadResult(const QString& key)
{
    using Kind = SessionDraftDiskLoadResult::Kind;
    quint64 staged = 0;
    {
        std::lock_guard guard(m_lock);
        if (m_clearedKeys.contains(key)) return {Kind::loaded, SessionDraftDiskEnvelope{}, {}};
        if (!m_unreadableKeys.contains(key)) {
            const auto cached = m_memoryCache.constFind(key);
            if (cached != m_memoryCache.cend()) return {Kind::loaded, *cached, {}};
        }
        staged = m_stagedOrder.value(key, 0);
    }
    const QString path = filePath(key);
    QByteArray bytes;
    try {
        bytes = readFile(path);
    } catch (const SessionDraftDiskError& e) {
        if (isMissingFileError(e.posixCode(), path)) {
            std::lock_guard guard(m_lock);
            m_unreadableKeys.remove(key);
            return {Kind::missing, {}, {}};
        }
        {
            std::lock_guard guard(m_lock);
            m_unreadableKeys.insert(key);
        }
        Log::failure(QStringLiteral("session draft file unreadable for %1: %2").arg(key, e.description()));
        return {Kind::unreadable, {}, e.description()};
    }
    SessionDraftDiskEnvelope envelope;
    try {
        envelope = SessionDraftDiskEnvelope::decode(bytes);
    } catch (const std::exception&) {
        envelope = SessionDraftDiskEnvelope{QString(), bytes, false};
    }
    std::lock_guard guard(m_lock);
    if (m_stagedOrder.value(key, 0) == staged && !m_clearedKeys.contains(key)) {
        m_unreadableKeys.remove(key);
        m_memoryCache.insert(key, envelope);
    }
    if (!m_unreadableKeys.contains(key)) {
        const auto cached = m_memoryCache.constFind(key);
        if (cached != m_memoryCache.cend()) return {Kind::loaded, *cached, {}};
    }
    return {Kind::loaded, envelope, {}};
}

std::optional<SessionDraftDiskEnvelope> SessionDraftDiskStore::load(const QString& key)
{
    SessionDraftDiskLoadResult result = loadResult(key);
    if (!result.isLoaded()) return std::nullopt;
    return std::move(result.envelope);
}

QString SessionDraftDiskStore::plainText(const QString& key)
{
    const SessionDraftDiskLoadResult result = loadResult(key);
    return result.isLoaded() ? result.envelope.plainText : QString();
}

bool SessionDraftDiskStore::hasRecord(const QString& key)
{
    {
        std::lock_guard guard(m_lock);
        if (m_clearedKeys.contains(key) || m_memoryCache.contains(key) || m_unreadableKeys.contains(key)) return true;
    }
    return QFileInfo::exists(filePath(key));
}

bool SessionDraftDiskStore::isMarkedUnreadable(const QString& key)
{
    std::lock_guard guard(m_lock);
    return m_unreadableKeys.contains(key);
}

// ---- Orders ----

quint64 SessionDraftDiskStore::reserveOrder(const QString& key)
{
    std::lock_guard guard(m_lock);
    const quint64 order = ++m_nextOrder;
    m_stagedOrder.insert(key, order);
    m_clearedKeys.remove(key);
    return order;
}

quint64 SessionDraftDiskStore::stageAndReserve(const SessionDraftDiskEnvelope& envelope, const QString& key)
{
    std::lock_guard guard(m_lock);
    const quint64 order = ++m_nextOrder;
    m_stagedOrder.insert(key, order);
    m_clearedKeys.remove(key);
    m_memoryCache.insert(key, envelope);
    return order;
}

// ---- Writing ----

SessionDraftWriteOutcome SessionDraftDiskStore::writeReserved(const SessionDraftDiskEnvelope& envelope,
                                                              const QString& key, quint64 order,
                                                              bool requiresDiskMerge,
                                                              const std::optional<QString>& excludingSentText,
                                                              const QSet<QString>& excludingAttemptIDs)
{
    std::lock_guard writeGuard(m_writeLock);
    bool unreadable = false;
    {
        std::lock_guard guard(m_lock);
        if (m_clearedKeys.contains(key) || order < m_stagedOrder.value(key, 0)
            || order < m_diskWrittenOrder.value(key, 0)) {
            return {m_memoryCache.value(key, envelope), false, false};
        }
        unreadable = m_unreadableKeys.contains(key);
    }

    SessionDraftWriteOutcome outcome{envelope, false, false};
    const QString path = filePath(key);
    if (unreadable || requiresDiskMerge) {
        std::optional<QByteArray> existing;
        try {
            existing = readFile(path);
        } catch (const SessionDraftDiskError& e) {
            if (!isMissingFileError(e.posixCode(), path)) {
                Log::failure(QStringLiteral("session draft write refused while file remains unreadable or recovery "
                                            "failed for %1: %2")
                                 .arg(key, e.description()));
                throw;
            }
        }
        if (existing) {
            SessionDraftRecoveryMerger::EnvelopeMerge merged = SessionDraftRecoveryMerger::mergeEnvelope(
                *existing, envelope, excludingSentText, excludingAttemptIDs);
            bool useMerged = true;
            if (merged.corruptBytes) {
                try {
                    writeRecoverySynchronously(*merged.corruptBytes, key);
                } catch (const SessionDraftDiskError& e) {
                    if (!isMissingFileError(e.posixCode(), path)) {
                        Log::failure(QStringLiteral("session draft write refused while file remains unreadable or "
                                                    "recovery failed for %1: %2")
                                         .arg(key, e.description()));
                        throw;
                    }
                    useMerged = false;
                }
            }
            if (useMerged) outcome = {merged.envelope, true, merged.corruptBytes.has_value()};
        }
    }

    writeFileSynced(path, outcome.envelope.encode());
    ++m_fileWrites;

    std::lock_guard guard(m_lock);
    if (!m_clearedKeys.contains(key) && order >= m_stagedOrder.value(key, 0)
        && order >= m_diskWrittenOrder.value(key, 0)) {
        m_unreadableKeys.remove(key);
        m_diskWrittenOrder.insert(key, order);
        m_memoryCache.insert(key, outcome.envelope);
    }
    return outcome;
}

SessionDraftWriteOutcome SessionDraftDiskStore::saveInline(const SessionDraftDiskEnvelope& envelope, const QString& key,
                                                           bool requiresDiskMerge,
                                                           const std::optional<QString>& excludingSentText,
                                                           const QSet<QString>& excludingAttemptIDs)
{
    const quint64 order = reserveOrder(key);
    return writeReserved(envelope, key, order, requiresDiskMerge, excludingSentText, excludingAttemptIDs);
}

void SessionDraftDiskStore::saveLater(const SessionDraftDiskEnvelope& envelope, const QString& key,
                                      bool requiresDiskMerge, const QSet<QString>& excludingAttemptIDs,
                                      RecoveredHandler onRecovered, FailureHandler onFailure)
{
    quint64 order = 0;
    if (requiresDiskMerge || isMarkedUnreadable(key)) order = reserveOrder(key);
    else order = stageAndReserve(envelope, key);
    enqueue([this, envelope, key, order, requiresDiskMerge, excludingAttemptIDs, onRecovered = std::move(onRecovered),
             onFailure = std::move(onFailure)] {
        try {
            const SessionDraftWriteOutcome outcome =
                writeReserved(envelope, key, order, requiresDiskMerge, std::nullopt, excludingAttemptIDs);
            if (outcome.recoveredFromUnreadable && onRecovered) onMain([onRecovered, outcome] { onRecovered(outcome); });
        } catch (const SessionDraftDiskError& e) {
            Log::failure(QStringLiteral("session draft background save failed: %1").arg(e.description()));
            if (onFailure) onMain([onFailure, d = e.description()] { onFailure(d); });
        } catch (const std::exception& e) {
            const QString d = QString::fromUtf8(e.what());
            Log::failure(QStringLiteral("session draft background save failed: %1").arg(d));
            if (onFailure) onMain([onFailure, d] { onFailure(d); });
        }
    });
}

void SessionDraftDiskStore::savePlainText(const QString& text, const QString& key, FailureHandler onFailure)
{
    std::optional<QByteArray> keep;
    if (!isMarkedUnreadable(key)) {
        const SessionDraftDiskLoadResult result = loadResult(key);
        if (result.kind == SessionDraftDiskLoadResult::Kind::unreadable) {
            Log::failure(QStringLiteral("session draft savePlainText skipped for unreadable file %1: %2")
                             .arg(key, result.error));
            if (onFailure) onMain([onFailure, d = result.error] { onFailure(d); });
            return;
        }
        if (result.isLoaded()) keep = result.envelope.reconciledData;
    }
    saveLater(SessionDraftDiskEnvelope{text, keep, true}, key, false, {}, {}, std::move(onFailure));
}

void SessionDraftDiskStore::saveRecovery(const QByteArray& bytes, const QString& key, FailureHandler onFailure)
{
    enqueue([this, bytes, key, onFailure = std::move(onFailure)] {
        try {
            writeRecoverySynchronously(bytes, key);
        } catch (const SessionDraftDiskError& e) {
            Log::failure(QStringLiteral("draft recovery file save failed: %1").arg(e.description()));
            if (onFailure) onMain([onFailure, d = e.description()] { onFailure(d); });
        }
    });
}

void SessionDraftDiskStore::clear(const QString& key, FailureHandler onFailure)
{
    quint64 order = 0;
    {
        std::lock_guard guard(m_lock);
        order = ++m_nextOrder;
        m_stagedOrder.insert(key, order);
        m_memoryCache.remove(key);
        m_clearedKeys.insert(key);
    }
    auto deletion = [this, key, order, onFailure = std::move(onFailure)] {
        std::lock_guard writeGuard(m_writeLock);
        {
            std::lock_guard guard(m_lock);
            if (m_stagedOrder.value(key, 0) != order || !m_clearedKeys.contains(key)) return;
            m_diskWrittenOrder.insert(key, order);
        }
        const QString path = filePath(key);
        const QByteArray native = QFile::encodeName(path);
        const int rc = ::unlink(native.constData());
        const int code = errno;
        if (rc == 0 || isMissingFileError(code, path)) {
            std::lock_guard guard(m_lock);
            m_unreadableKeys.remove(key);
            return;
        }
        const QString description = describeErrno(code, path);
        Log::failure(QStringLiteral("session draft clear failed for %1: %2").arg(key, description));
        if (onFailure) onMain([onFailure, description] { onFailure(description); });
    };
    if (isOnWriteQueue()) deletion();
    else enqueue(std::move(deletion));
}

void SessionDraftDiskStore::flushWrites()
{
    if (isOnWriteQueue()) return;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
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
