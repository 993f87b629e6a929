/*
 * Builds call stack trees as JSON and checks how CrashStackSummary flattens them into a limited
 * list of frame rows, and how HangDiagnosticSummary puts a head line before such a summary. The
 * helpers nest: frame and chain make the frames, thread wraps root frames, tree wraps the threads,
 * and summary parses the result back for comparison. Three limits act together: rows per thread,
 * rows in total and bytes of output. Frames left out are counted in "omittedFramesAtLeast", which
 * the tests work out by hand.
 */
#include "TolvaneKit/diagnostics/CrashStackSummary.h"
#include "TolvaneKit/diagnostics/HangDiagnosticSummary.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;

namespace {

// Leaves out "subFrames" and "sampleCount" when they are not given, so a leaf has no empty array
// and a frame without samples no zero.
QJsonObject frame(const QString& name, QJsonArray subs = {}, std::optional<int> samples = std::nullopt)
{
    QJsonObject f{{"binaryName", name}, {"offsetIntoBinaryTextSegment", 16}, {"address", 4096}, {"binaryUUID", "U"}};
    if (samples) f.insert("sampleCount", *samples);
    if (!subs.isEmpty()) f.insert("subFrames", subs);
    return f;
}

/// A chain of `depth` frames, each the only child of the previous one.
QJsonObject chain(const QString& prefix, int depth)
{
    // Built from the inside out: the deepest frame comes first and each step wraps it in its
    // parent. The number in a name is thus the frame's depth, with 0 as the root. The depth must
    // be at least 1.
    QJsonObject inner = frame(prefix + QString::number(depth - 1));
    for (int i = depth - 2; i >= 0; --i) inner = frame(prefix + QString::number(i), QJsonArray{inner});
    return inner;
}

QByteArray tree(const QJsonArray& threads)
{
    return QJsonDocument(QJsonObject{{"callStacks", threads}}).toJson(QJsonDocument::Compact);
}

QJsonObject thread(QJsonArray roots, bool attributed = false)
{
    return QJsonObject{{"threadAttributed", attributed}, {"callStackRootFrames", roots}};
}

QJsonObject summary(const QByteArray& data, int limit, bool deepest)
{
    return QJsonDocument::fromJson(CrashStackSummary::json(data, limit, deepest).toUtf8()).object();
}

QStringList names(const QJsonObject& s)
{
    QStringList out;
    for (const QJsonValue& row : s.value("frames").toArray()) out.append(row.toObject().value("binaryName").toString());
    return out;
}

} // namespace

TEST(CrashStackSummary, NoCallStacksGivesAnEmptySummary)
{
    // An object without "callStacks" is valid input and gives an empty list, unlike text that does
    // not parse, which throws.
    const QJsonObject s = summary("{}", 14000, false);
    EXPECT_TRUE(s.value("frames").toArray().isEmpty());
    EXPECT_EQ(s.value("omittedFramesAtLeast").toInt(), 0);
}

TEST(CrashStackSummary, AttributedThreadComesFirstAndOthersGetEight)
{
    const QByteArray data = tree({thread({chain("a", 20)}), thread({chain("b", 20)}), thread({chain("c", 70)}, true)});
    const QJsonArray rows = summary(data, 1 << 20, false).value("frames").toArray();
    // The attributed thread gets 60 of its 70 frames and the other two 8 each: 60 + 8 + 8 = 76.
    // The byte limit of 1 << 20 is far too large to matter.
    ASSERT_EQ(rows.size(), 76);
    // The "thread" value is the index in the input, so the thread moved to the front still reads
    // 2. Thread 0 then starts at row 60 and thread 1 at row 68.
    EXPECT_EQ(rows.first().toObject().value("thread").toInt(), 2);
    EXPECT_TRUE(rows.first().toObject().value("threadAttributed").toBool());
    EXPECT_EQ(rows.at(60).toObject().value("thread").toInt(), 0);
    EXPECT_EQ(rows.at(68).toObject().value("thread").toInt(), 1);
    EXPECT_EQ(rows.at(59).toObject().value("depth").toInt(), 59);
    // Only the five copied keys and the three row keys.
    const QStringList keys = rows.first().toObject().keys();
    // QJsonObject returns its keys sorted. "sampleCount" is missing because these frames were
    // built without one, and "subFrames" does not reach a row.
    EXPECT_EQ(keys, (QStringList{"address", "binaryName", "binaryUUID", "depth", "offsetIntoBinaryTextSegment", "thread", "threadAttributed"}));
}

TEST(CrashStackSummary, DeepestFirstFavoursTheFirstThreadAndCapsTheTotal)
{
    QJsonArray threads;
    for (int i = 0; i < 6; ++i) threads.append(thread({chain("t" + QString::number(i) + "-", 70)}));
    threads.append(thread({chain("late", 3), chain("late2", 3)}));
    const QJsonObject s = summary(tree(threads), 1 << 20, true);
    const QJsonArray rows = s.value("frames").toArray();
    // No thread is attributed, so with deepest first the first one gets the 60. Three more get 8
    // each, which makes 84, and the total of 90 leaves 6 for the fifth.
    EXPECT_EQ(rows.size(), 90);
    int firstThread = 0;
    // Adds the result of the comparison, 0 or 1, and so counts the rows of thread 0.
    for (const QJsonValue& r : rows) firstThread += r.toObject().value("thread").toInt() == 0;
    EXPECT_EQ(firstThread, 60);
    // Thread 0 loses 10 of 70, threads 1-3 get 8 (62 each left out), thread 4 gets 6 (64), thread 5 only its root
    // count (1), the last thread its two roots.
    EXPECT_EQ(s.value("omittedFramesAtLeast").toInt(), 10 + 3 * 62 + 64 + 1 + 2);
}

TEST(CrashStackSummary, ParentsFirstWalkStopsAtTheBudget)
{
    const QJsonObject root = frame("root", {frame("first"), frame("second")});
    // Budget 2: one favoured-free other thread gets 8, so use a tight total through eight sibling roots.
    QJsonArray roots;
    roots.append(root);
    const QJsonObject s = summary(tree({thread(roots)}), 1 << 20, false);
    // Three frames stay below the eight rows a thread without attribution gets here, so nothing is
    // cut and a parent comes before its children.
    EXPECT_EQ(names(s), (QStringList{"root", "first", "second"}));
    EXPECT_EQ(s.value("omittedFramesAtLeast").toInt(), 0);
    EXPECT_EQ(s.value("frames").toArray().at(1).toObject().value("depth").toInt(), 1);

    QJsonArray many;
    // Nine roots are one more than the thread's eight rows, so the last is dropped and counted.
    for (int i = 0; i < 9; ++i) many.append(frame("r" + QString::number(i)));
    const QJsonObject cut = summary(tree({thread(many)}), 1 << 20, false);
    EXPECT_EQ(cut.value("frames").toArray().size(), 8);
    EXPECT_EQ(cut.value("omittedFramesAtLeast").toInt(), 1);
}

TEST(CrashStackSummary, DeepestFirstPutsTheHottestSubtreeFirstAndTheRootLast)
{
    const QJsonObject root = frame("root", {frame("cool", {frame("cool-leaf")}, 3), frame("hot", {frame("hot-leaf")}, 9)});
    const QJsonObject s = summary(tree({thread({root})}), 1 << 20, true);
    // A frame follows its whole subtree, and among siblings the one with more samples goes first:
    // "hot" with 9 before "cool" with 3. Equal counts keep the input order, as "a" and "b" show
    // below.
    EXPECT_EQ(names(s), (QStringList{"hot-leaf", "hot", "cool-leaf", "cool", "root"}));
    const QJsonObject equal = frame("root", {frame("a", {}, 2), frame("b", {}, 2)});
    EXPECT_EQ(names(summary(tree({thread({equal})}), 1 << 20, true)), (QStringList{"a", "b", "root"}));
}

TEST(CrashStackSummary, DeepestFirstStopsAfter4096Visits)
{
    QJsonArray leaves;
    for (int i = 0; i < 5000; ++i) leaves.append(frame("l" + QString::number(i)));
    const QByteArray data = tree({thread({frame("root", leaves)}, true)});
    const QJsonObject s = summary(data, 1 << 22, true);
    const QJsonArray rows = s.value("frames").toArray();
    EXPECT_EQ(rows.size(), 60);
    EXPECT_EQ(rows.first().toObject().value("binaryName").toString(), "l0");
    // 4096 visits: the root and 4095 leaves; 904 leaves stay unvisited (+1 for
    // the one popped at the limit); of the 4096 rows (the root's last) 60 are kept.
    EXPECT_EQ(s.value("omittedFramesAtLeast").toInt(), 905 + (4096 - 60));
}

TEST(CrashStackSummary, ByteLimitDropsRowsAndFailsWhenNothingFits)
{
    const QByteArray data = tree({thread({chain("f", 10)}, true)});
    const QString full = CrashStackSummary::json(data, 1 << 20, false);
    // One byte less than the full text needs is enough to drop one row, which then shows up as
    // omitted. The size is taken in UTF-8 bytes, not in QString characters.
    const QJsonObject smaller = summary(data, int(full.toUtf8().size()) - 1, false);
    EXPECT_EQ(smaller.value("frames").toArray().size(), 9);
    EXPECT_EQ(smaller.value("omittedFramesAtLeast").toInt(), 1);
    try {
        CrashStackSummary::json(data, 10, false);
        // Without this line the test would also pass if nothing were thrown.
        FAIL() << "expected out of space";
    } catch (const CrashStackSummaryError& e) {
        EXPECT_EQ(e.code(), CrashStackSummaryError::Code::fileWriteOutOfSpace);
    }
    // "[1]" is valid JSON but not an object, and "{nope" does not parse; both throw instead of
    // giving an empty summary.
    EXPECT_THROW(CrashStackSummary::json("[1]", 1000, false), CrashStackSummaryError);
    EXPECT_THROW(CrashStackSummary::json("{nope", 1000, false), CrashStackSummaryError);
}

TEST(HangDiagnosticSummary, HeadAndFallbacks)
{
    const QByteArray data = tree({thread({chain("m", 3)}), thread({chain("w", 3)}, true)});
    const QString line = HangDiagnosticSummary::line("hang", 2500.4, std::nullopt, "1.0 (7)", "Debian", data, 1900);
    // 2500.4 is rounded to 2500, and the blamed thread is the attributed one, index 1. The summary
    // starts on the second line, and the limit of 1900 bytes covers the head as well.
    EXPECT_TRUE(line.startsWith("hangMs=2500 build=1.0 (7) os=Debian blamedThread=1\n{")) << line.toStdString();
    EXPECT_LE(line.toUtf8().size(), 1900);
    const QString cpu = HangDiagnosticSummary::line("cpu_exception", 10, 20.6, "1.0 (7)", "os", tree({}), 1900);
    // With no threads the "blamedThread" part is left out. The sampled time of 20.6 is rounded up
    // to 21 and appears only when a value is given.
    EXPECT_TRUE(cpu.startsWith("cpu_exceptionMs=10 build=1.0 (7) os=os sampledMs=21\n")) << cpu.toStdString();
    // A stack that cannot be read does not throw here: the head survives and a fixed word takes
    // the place of the summary.
    EXPECT_EQ(HangDiagnosticSummary::line("hang", 1, std::nullopt, "b", "o", "not json", 1900), "hangMs=1 build=b os=o\nstackSummaryUnavailable");
    EXPECT_FALSE(HangDiagnosticSummary::blamedThreadIndex("not json"));
    // Two threads are attributed, and the first of them wins.
    EXPECT_EQ(HangDiagnosticSummary::blamedThreadIndex(tree({thread({}), thread({}, true), thread({}, true)})), 1);
    EXPECT_DOUBLE_EQ(HangDiagnosticSummary::milliseconds(std::chrono::duration<double>(1.25)), 1250);
}
