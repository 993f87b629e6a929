/*
 * Runs file writes and removals as jobs on a one-thread pool and reports each outcome through a
 * future. Both kinds of job end in perform, which compares the job's order number with the highest
 * one already completed for that path, then touches the disk and records the number. m_performing
 * is held for the whole job, while m_mutex is taken only briefly around the two hashes, so taking
 * a number need not wait for disk work.
 */
#include "TolvaneKit/core/AtomicFileWriter.h"

#include "TolvaneKit/core/PrivateFiles.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QThreadPool>

namespace tolvane {

namespace {

using PrivateFiles::kFilePermissions;

bool makeFolder(const QString& folder, QString* error)
{
    return PrivateFiles::makeFolder(folder, error);
}

} // namespace

AtomicFileWriter::AtomicFileWriter()
    : m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(1);
    m_pool->setExpiryTimeout(-1);
}

AtomicFileWriter::~AtomicFileWriter()
{
    // Queued jobs capture this, so they must finish before the members go.
    m_pool->waitForDone();
}

AtomicFileWriter& AtomicFileWriter::shared()
{
    static AtomicFileWriter writer;
    return writer;
}

quint64 AtomicFileWriter::nextOrder(const QString& path)
{
    std::lock_guard lock(m_mutex);
    return ++m_issued[path];
}

QFuture<WriteResult> AtomicFileWriter::write(const QString& path, const QByteArray& bytes)
{
    return write(path, bytes, nextOrder(path));
}

QFuture<WriteResult> AtomicFileWriter::write(const QString& path, const QByteArray& bytes, quint64 order)
{
    // The job owns its copies of path and bytes; a null pointer in place of the bytes means
    // removal.
    return QtConcurrent::run(m_pool.get(), [this, path, bytes, order] { return perform(path, &bytes, order); });
}

QFuture<WriteResult> AtomicFileWriter::remove(const QString& path)
{
    const quint64 order = nextOrder(path);
    return QtConcurrent::run(m_pool.get(), [this, path, order] { return perform(path, nullptr, order); });
}

void AtomicFileWriter::flush()
{
    m_pool->waitForDone();
}

WriteResult AtomicFileWriter::perform(const QString& path, const QByteArray* bytes, quint64 order)
{
    std::lock_guard performing(m_performing);
    {
        std::lock_guard lock(m_mutex);
        // With numbers 1 and 2 taken and 2 written first, job 1 finds 2 > 1 and is skipped.
        if (m_written.value(path, 0) > order) return {WriteOutcome::SkippedAsStale, {}};
    }
    WriteResult result;
    if (bytes) {
        result = writeNow(path, *bytes);
    } else {
        // A file that is already absent counts as removed.
        const bool gone = !QFile::exists(path) || QFile::remove(path);
        result = gone ? WriteResult{WriteOutcome::Written, {}}
                      : WriteResult{WriteOutcome::Failed, QStringLiteral("could not remove %1").arg(path)};
    }
    // A failed job leaves the recorded number alone, so an older one still queued can go through.
    if (result.ok()) {
        std::lock_guard lock(m_mutex);
        quint64& written = m_written[path];
        written = std::max(written, order);
    }
    return result;
}

WriteResult AtomicFileWriter::writeNow(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!makeFolder(QFileInfo(path).absolutePath(), &error)) return {WriteOutcome::Failed, error};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {WriteOutcome::Failed, file.errorString()};
    file.setPermissions(kFilePermissions);
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return {WriteOutcome::Failed, why};
    }
    if (!file.commit()) return {WriteOutcome::Failed, file.errorString()};
    QFile::setPermissions(path, kFilePermissions);
    return {WriteOutcome::Written, {}};
}

} // namespace tolvane
