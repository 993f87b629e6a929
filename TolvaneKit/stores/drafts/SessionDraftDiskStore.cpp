// The draft store's records: reads through the memory cache, the write
// orders every save reserves, writes that merge with an unreadable file
// first, and clears that stay cleared. The threads and the file access
// beneath them are in SessionDraftDiskFiles.cpp.
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/drafts/SessionDraftRecoveryMerger.h"

#include <QtCore/QFileInfo>

namespace tolvane {

// ---- Reading ----

SessionDraftDiskLoadResult SessionDraftDiskStore::loadResult(const QString& key)
{
    using Kind = SessionDraftDiskLoadResult::Kind;
    // Remembers the key's write order as it was before the file is read, so that a save made
    // during the read can be noticed afterwards.
    quint64 staged = 0;
    {
        std::lock_guard guard(m_lock);
        // A cleared key counts as loaded with an empty envelope, not as missing, and the file is
        // not consulted: it may still exist until the queued deletion runs.
        if (m_clearedKeys.contains(key)) return {Kind::loaded, SessionDraftDiskEnvelope{}, {}};
        // A key marked unreadable skips the cache and tries the file again, which is how a file
        // that has become readable loses its mark.
        if (!m_unreadableKeys.contains(key)) {
            const auto cached = m_memoryCache.constFind(key);
            if (cached != m_memoryCache.cend()) return {Kind::loaded, *cached, {}};
        }
        staged = m_stagedOrder.value(key, 0);
    }
    const QString path = filePath(key);
    QByteArray bytes;
    try {
        // Read without `m_lock`, so slow disk access does not hold up other threads' bookkeeping.
        bytes = readFile(path);
    } catch (const SessionDraftDiskError& e) {
        if (isMissingFileError(e.posixCode(), path)) {
            std::lock_guard guard(m_lock);
            m_unreadableKeys.remove(key);
            return {Kind::missing, {}, {}};
        }
        {
            std::lock_guard guard(m_lock);
            // The mark outlives this call: it makes later writes for the key merge with the file
            // rather than replace it.
            m_unreadableKeys.insert(key);
        }
        Log::failure(QStringLiteral("session draft file unreadable for %1: %2").arg(key, e.description()));
        return {Kind::unreadable, {}, e.description()};
    }
    SessionDraftDiskEnvelope envelope;
    try {
        envelope = SessionDraftDiskEnvelope::decode(bytes);
    } catch (const std::exception&) {
        // Bytes that were read but cannot be decoded are not a read failure. They are carried
        // along raw in an envelope with empty text, and the result is still loaded.
        envelope = SessionDraftDiskEnvelope{QString(), bytes, false};
    }
    std::lock_guard guard(m_lock);
    // The bytes are cached only if no save or clear came in during the read. If the order was 4 at
    // the start and a save has since reserved 5, they may be older than that save and must not
    // replace its cached envelope; the lookup below then prefers the cached one.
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
    // Missing and unreadable both become nullopt; callers who must tell them apart need
    // `loadResult`. A cleared key yields an empty envelope instead.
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
        // A cleared key also answers true, in line with `loadResult`, which reports it as loaded.
        // An unreadable file is a record too, though its content is unknown.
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
    // One counter serves all keys, so orders rise across the whole store and 0 is free to mean
    // that a key has none. Reserving overtakes the key's earlier orders and lifts a clear, but
    // leaves the cache alone: reads do not see the new envelope until it is written.
    const quint64 order = ++m_nextOrder;
    m_stagedOrder.insert(key, order);
    m_clearedKeys.remove(key);
    return order;
}

quint64 SessionDraftDiskStore::stageAndReserve(const SessionDraftDiskEnvelope& envelope, const QString& key)
{
    // Order and cached envelope change under one lock, so no reader can find the new order with
    // the old envelope.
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
    // Held from the order check to the final bookkeeping, so that reading, merging and replacing
    // the file form one step against other writes and deletions. The mutex is not recursive:
    // callers must not hold it already.
    std::lock_guard writeGuard(m_writeLock);
    bool unreadable = false;
    {
        std::lock_guard guard(m_lock);
        // If one save reserved 7 and another 8 for the same key, the write with 7 is dropped even
        // when it gets here first; an order equal to the staged one passes. The caller gets the
        // cached envelope, or its own if none is cached, with no sign that nothing was written.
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
            // A missing file leaves nothing to merge, and the envelope is written as it is. Any
            // other error ends the write before the file is touched and leaves the unreadable mark
            // in place, so the next write tries the merge again.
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
                    // The copy has to exist before the file is replaced below, since these bytes
                    // may be nowhere else. If it cannot be written, the error ends the write and
                    // the old file stays.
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
            // The first flag is set for every merge with an existing file, including one requested
            // through `requiresDiskMerge` while the key carried no unreadable mark. The second
            // tells whether corrupt bytes were copied aside.
            if (useMerged) outcome = {merged.envelope, true, merged.corruptBytes.has_value()};
        }
    }

    writeFileSynced(path, outcome.envelope.encode());
    ++m_fileWrites;

    std::lock_guard guard(m_lock);
    // Checked again because `m_lock` was free during the file work. If 8 was staged while 7 was
    // being written, the file holds 7 for the moment, but the cache must keep what belongs to 8,
    // whose own write is still to come.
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
    // Nothing is cached in advance, so a failed write leaves the cache as it was, and the
    // exception goes straight to the caller.
    const quint64 order = reserveOrder(key);
    return writeReserved(envelope, key, order, requiresDiskMerge, excludingSentText, excludingAttemptIDs);
}

void SessionDraftDiskStore::saveLater(const SessionDraftDiskEnvelope& envelope, const QString& key,
                                      bool requiresDiskMerge, const QSet<QString>& excludingAttemptIDs,
                                      RecoveredHandler onRecovered, FailureHandler onFailure)
{
    quint64 order = 0;
    // An envelope that must first be merged is not yet the final record, so it only reserves an
    // order and is cached after the write. Either way the order is taken here and not in the
    // queued work, so it follows the order of the calls.
    if (requiresDiskMerge || isMarkedUnreadable(key)) order = reserveOrder(key);
    else order = stageAndReserve(envelope, key);
    enqueue([this, envelope, key, order, requiresDiskMerge, excludingAttemptIDs, onRecovered = std::move(onRecovered),
             onFailure = std::move(onFailure)] {
        try {
            const SessionDraftWriteOutcome outcome =
                writeReserved(envelope, key, order, requiresDiskMerge, std::nullopt, excludingAttemptIDs);
            // Runs after any merge with an existing file, so the caller can take over the merged
            // envelope, which may differ from the one it passed.
            if (outcome.recoveredFromUnreadable && onRecovered) onMain([onRecovered, outcome] { onRecovered(outcome); });
        } catch (const SessionDraftDiskError& e) {
            Log::failure(QStringLiteral("session draft background save failed: %1").arg(e.description()));
            // The handler owns a copy of the text, because the exception is gone by the time the
            // main thread runs it.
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
    // For a marked key nothing is loaded here: `saveLater` sees the mark and leaves the old
    // content to the merge on the writer thread.
    if (!isMarkedUnreadable(key)) {
        const SessionDraftDiskLoadResult result = loadResult(key);
        // The failed load has just marked the key, so this call is refused and reported, while the
        // next one takes the merging path.
        if (result.kind == SessionDraftDiskLoadResult::Kind::unreadable) {
            Log::failure(QStringLiteral("session draft savePlainText skipped for unreadable file %1: %2")
                             .arg(key, result.error));
            if (onFailure) onMain([onFailure, d = result.error] { onFailure(d); });
            return;
        }
        // The envelope is written whole, so saved data not carried over here would be lost when
        // only the text changes.
        if (result.isLoaded()) keep = result.envelope.reconciledData;
    }
    saveLater(SessionDraftDiskEnvelope{text, keep, true}, key, false, {}, {}, std::move(onFailure));
}

void SessionDraftDiskStore::saveRecovery(const QByteArray& bytes, const QString& key, FailureHandler onFailure)
{
    // Takes neither an order nor the write lock: each copy goes to a new file, so it cannot
    // collide with the draft's own writes.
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
        // Order, cache and cleared mark change together, so from here on reads give an empty
        // record and older queued writes are refused, long before the file itself is gone.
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
            // A save made after the clear has raised the order and lifted the mark. With the clear
            // at 9 and a save at 10, the deletion steps aside, or it could remove the file that
            // save has written.
            if (m_stagedOrder.value(key, 0) != order || !m_clearedKeys.contains(key)) return;
            m_diskWrittenOrder.insert(key, order);
        }
        try {
            // On failure the key stays cleared in memory, so reads from this store remain empty
            // although the file is still there, until a new save lifts the mark.
            deleteFile(filePath(key));
        } catch (const SessionDraftDiskError& e) {
            const QString description = e.description();
            Log::failure(QStringLiteral("session draft clear failed for %1: %2").arg(key, description));
            if (onFailure) onMain([onFailure, description] { onFailure(description); });
            return;
        }
        std::lock_guard guard(m_lock);
        m_unreadableKeys.remove(key);
    };
    // Work already on the writer thread deletes at once, so the file is dealt with before that
    // work goes on. The deletion takes the write lock, which the caller must therefore not hold.
    if (isOnWriteQueue()) deletion();
    else enqueue(std::move(deletion));
}

} // namespace tolvane
