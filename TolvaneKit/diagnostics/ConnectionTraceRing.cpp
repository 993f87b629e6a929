/*
 * Keeps a bounded list of traces in memory and mirrors it to a file. A change edits the list,
 * raises m_dirtyGeneration and calls persist(), which writes at once or queues a task. Both routes
 * lead to flushLatestIfDirty(), which compares the two generations, writes a copy of the list and
 * then advances m_writtenGeneration.
 */
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"

#include "TolvaneKit/core/AtomicFileWriter.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContract.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>

namespace tolvane {

QString ConnectionTraceRing::defaultFilePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) base = QDir::tempPath();
    return base + QStringLiteral("/ConnectionSpeed/connection-traces.json");
}

// Reads all or nothing: one element that fails throws away those decoded before it. The index
// becomes the element's path, so the third trace is read under "[2]".
QList<ConnectionTrace> ConnectionTraceRing::decodeFile(const QByteArray& bytes)
{
    const QJsonValue root = json::parse(bytes);
    if (!root.isArray()) throw JsonError(QString(), QStringLiteral("expected a list of traces"));
    QList<ConnectionTrace> traces;
    const QJsonArray list = root.toArray();
    traces.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        traces.append(ConnectionTrace::fromJson(list.at(i), QStringLiteral("[%1]").arg(i)));
    return traces;
}

QByteArray ConnectionTraceRing::encodeFile(const QList<ConnectionTrace>& traces)
{
    QJsonArray list;
    for (const ConnectionTrace& trace : traces) list.append(trace.toJson());
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

ConnectionTraceRing::ConnectionTraceRing(std::optional<QString> filePath, Persistence persistence)
    : m_filePath(std::move(filePath))
    , m_persistence(persistence)
    , m_writeQueue(std::make_unique<QThreadPool>())
{
    // A single thread turns the pool into a serial queue, so tasks run one after another.
    m_writeQueue->setMaxThreadCount(1);
    m_writeQueue->setObjectName(QStringLiteral("connection-trace-ring"));
    if (!m_filePath) return;
    QFile file(*m_filePath);
    if (!file.open(QIODevice::ReadOnly)) return;
    try {
        QList<ConnectionTrace> traces = decodeFile(file.readAll());
        if (traces.size() > ConnectionTraceContract::ringCapacity) traces.resize(ConnectionTraceContract::ringCapacity);
        // No lock is needed while the object is still being constructed. Both generations stay 0,
        // so loaded traces count as written and a file that was cut stays as it is until the next
        // change.
        m_traces = std::move(traces);
    } catch (const JsonError&) {
        // A bad file reads as an empty ring; the next change replaces it.
    }
}

ConnectionTraceRing::~ConnectionTraceRing()
{
    // Queued writes would each write the same newest list: one write does.
    m_writeQueue->clear();
    // A task already running survives clear() and still uses this ring, so it has to end first.
    // The flush then covers changes whose queued task was dropped.
    m_writeQueue->waitForDone();
    flushLatestIfDirty();
}

QList<ConnectionTrace> ConnectionTraceRing::recent() const
{
    const std::lock_guard guard(m_lock);
    return m_traces;
}

// A ring without a file never advances the written generation, so this turns false at the first
// change and stays false.
bool ConnectionTraceRing::isWritten() const
{
    const std::lock_guard guard(m_lock);
    return m_writtenGeneration >= m_dirtyGeneration;
}

void ConnectionTraceRing::append(const ConnectionTrace& trace)
{
    {
        const std::lock_guard guard(m_lock);
        m_traces.prepend(trace);
        if (m_traces.size() > ConnectionTraceContract::ringCapacity) m_traces.resize(ConnectionTraceContract::ringCapacity);
        // Raised under the same lock as the edit, so a writer never pairs the new list with the
        // old generation.
        ++m_dirtyGeneration;
    }
    // Must come after the block has released m_lock, because a synchronous write locks it again on
    // this thread.
    persist();
}

void ConnectionTraceRing::clear()
{
    {
        const std::lock_guard guard(m_lock);
        m_traces.clear();
        ++m_dirtyGeneration;
    }
    persist();
}

void ConnectionTraceRing::flushWrites()
{
    m_writeQueue->waitForDone();
    flushLatestIfDirty();
}

void ConnectionTraceRing::persist()
{
    if (!m_filePath) return;
    if (m_persistence == Persistence::synchronous) {
        flushLatestIfDirty();
        return;
    }
    // The pool outlives every task it runs (the destructor waits), so the
    // task may use the ring; a task still queued at destruction is dropped.
    m_writeQueue->start([this] { flushLatestIfDirty(); });
}

void ConnectionTraceRing::flushLatestIfDirty()
{
    if (!m_filePath) return;
    // Held from the snapshot to the end of the write, so a slower writer can't put an older list
    // over a newer one.
    const std::lock_guard writing(m_writing);
    quint64 target = 0;
    QList<ConnectionTrace> snapshot;
    {
        const std::lock_guard guard(m_lock);
        target = m_dirtyGeneration;
        // After three quick appends the first task may already write generation 3; the other two
        // then find 3 >= 3 and return without disk work.
        if (m_writtenGeneration >= target) return;
        snapshot = m_traces;
    }
    const WriteResult result = AtomicFileWriter::writeNow(*m_filePath, encodeFile(snapshot));
    if (!result.ok()) {
        // Not counted as written: the next change or flush tries again.
        Log::failure(QStringLiteral("connection trace save failed: ") + result.error);
        return;
    }
    const std::lock_guard guard(m_lock);
    // Records the generation that was copied, not the present one: if a change arrives during the
    // write of 4, written becomes 4 while dirty is 5, and the next flush still has work.
    if (m_writtenGeneration < target) m_writtenGeneration = target;
}

} // namespace tolvane
