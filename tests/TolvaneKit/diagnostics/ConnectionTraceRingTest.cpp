// The trace ring over a real file: capacity and order, what a file of 60
// traces or a bad file loads as, writes on every change (synchronous and
// queued), and a failed write that is retried rather than counted.
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"

#include "TolvaneKit/core/Log.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

using namespace tolvane;
namespace TC = tolvane::ConnectionTraceContract;

namespace {

ConnectionTrace ringTrace(int n)
{
    ConnectionTrace trace;
    trace.traceId = QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0'));
    trace.appVersion = QStringLiteral("1.0 (1)");
    trace.kind = TC::Kind::open;
    trace.target = {QStringLiteral("workstation"), QStringLiteral("codex")};
    trace.startedAt = QStringLiteral("2026-12-19T08:00:00Z");
    trace.spans.append(ConnectionTrace::SpanRecord(TC::Span::historyFirstPage, 10.5 + n, n, true));
    return trace;
}

QStringList ringIds(const QList<ConnectionTrace>& traces)
{
    QStringList ids;
    for (const ConnectionTrace& t : traces) ids.append(t.traceId);
    return ids;
}

class ConnectionTraceRingTest : public ::testing::Test {
protected:
    QString path() const { return dir.path() + QStringLiteral("/ConnectionSpeed/connection-traces.json"); }
    QList<ConnectionTrace> onDisk() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return ConnectionTraceRing::decodeFile(file.readAll());
    }
    void writeFile(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ConnectionTraceRingTest, TheFiftyFirstTraceDropsTheOldestInMemoryAndOnDisk)
{
    ConnectionTraceRing ring(path(), ConnectionTraceRing::Persistence::synchronous);
    EXPECT_TRUE(ring.recent().isEmpty());
    for (int i = 1; i <= 51; ++i) ring.append(ringTrace(i));
    const QList<ConnectionTrace> recent = ring.recent();
    ASSERT_EQ(recent.size(), 50);
    EXPECT_EQ(recent.first(), ringTrace(51));
    EXPECT_EQ(recent.last(), ringTrace(2)) << "the first trace went";
    EXPECT_EQ(onDisk(), recent) << "written before append returned";
    EXPECT_TRUE(ring.isWritten());
    EXPECT_EQ(QFileInfo(path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(ConnectionTraceRingTest, AFileOfSixtyLoadsItsFiftyNewest)
{
    QList<ConnectionTrace> sixty;
    for (int i = 60; i >= 1; --i) sixty.append(ringTrace(i));
    writeFile(ConnectionTraceRing::encodeFile(sixty));
    const ConnectionTraceRing ring(path(), ConnectionTraceRing::Persistence::synchronous);
    EXPECT_EQ(ring.recent(), sixty.mid(0, 50));
}

// A file that does not read is an empty ring, left alone until the first
// change replaces it.
TEST_F(ConnectionTraceRingTest, ABadFileLoadsEmptyAndTheFirstChangeRewritesIt)
{
    QByteArray oneBad = ConnectionTraceRing::encodeFile({ringTrace(1), ringTrace(2)});
    oneBad.replace("\"open\"", "\"OPEN\"");
    const QList<std::pair<const char*, QByteArray>> cases{
        {"not JSON", "{not json"},
        {"an object", R"({"traces":[]})"},
        {"one trace with an unknown kind", oneBad},
        {"a trace without spans", R"([{"traceId":"a","platform":"mac","appVersion":"1","network":{"type":"wifi","constrained":false,"expensive":false},"kind":"open","target":{"machine":"m","cli":"c"},"startedAt":"x"}])"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        writeFile(bytes);
        ConnectionTraceRing ring(path(), ConnectionTraceRing::Persistence::synchronous);
        EXPECT_TRUE(ring.recent().isEmpty());
        QFile untouched(path());
        ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
        EXPECT_EQ(untouched.readAll(), bytes);
        untouched.close();
        ring.append(ringTrace(7));
        EXPECT_EQ(onDisk(), QList<ConnectionTrace>{ringTrace(7)});
    }
}

TEST_F(ConnectionTraceRingTest, ClearWritesAnEmptyList)
{
    ConnectionTraceRing ring(path(), ConnectionTraceRing::Persistence::synchronous);
    ring.append(ringTrace(1));
    ring.clear();
    EXPECT_TRUE(ring.recent().isEmpty());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[]");
}

// Queued writes: after a burst, a flush leaves the newest contents on disk,
// and a new ring reads them back in order.
TEST_F(ConnectionTraceRingTest, QueuedWritesEndWithTheNewestContents)
{
    {
        ConnectionTraceRing ring(path());
        for (int i = 1; i <= 20; ++i) ring.append(ringTrace(i));
        ring.flushWrites();
        EXPECT_TRUE(ring.isWritten());
        EXPECT_EQ(ringIds(onDisk()), ringIds(ring.recent()));
        ring.append(ringTrace(21));
    } // the ring goes with a write of the 21st perhaps still queued
    const ConnectionTraceRing again(path(), ConnectionTraceRing::Persistence::synchronous);
    const QStringList ids = ringIds(again.recent());
    ASSERT_EQ(ids.size(), 21) << "nothing appended is lost";
    EXPECT_EQ(ids.first(), ringTrace(21).traceId);
    EXPECT_EQ(ids.last(), ringTrace(1).traceId);
}

// A write that fails is logged once, is not counted as written, and the
// next flush writes the same contents once the folder can be made.
TEST_F(ConnectionTraceRingTest, AFailedWriteIsRetriedByTheNextFlush)
{
    const QString blocked = dir.path() + QStringLiteral("/blocked");
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const QString file = blocked + QStringLiteral("/connection-traces.json");
    ConnectionTraceRing ring(file, ConnectionTraceRing::Persistence::synchronous);
    Log::Capture capture;
    ring.append(ringTrace(1));
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().first().startsWith("DROVANIX connection trace save failed: ")) << capture.lines().first().toStdString();
    EXPECT_FALSE(ring.isWritten());
    EXPECT_EQ(ring.recent().size(), 1) << "the list stays in memory";

    ASSERT_TRUE(QFile::remove(blocked));
    ring.flushWrites();
    EXPECT_TRUE(ring.isWritten());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(ConnectionTraceRing::decodeFile(written.readAll()), QList<ConnectionTrace>{ringTrace(1)});
}

TEST_F(ConnectionTraceRingTest, ARingWithoutAFileKeepsTracesInMemoryOnly)
{
    ConnectionTraceRing ring(std::nullopt);
    ring.append(ringTrace(3));
    ring.flushWrites();
    EXPECT_EQ(ring.recent(), QList<ConnectionTrace>{ringTrace(3)});
    EXPECT_TRUE(ConnectionTraceRing::defaultFilePath().endsWith(QStringLiteral("/ConnectionSpeed/connection-traces.json")));
}
