/*
 * Flattens a JSON call-stack tree into a list of frame rows that fits a byte limit, with a lower
 * bound on the number of frames left out. json parses the tree, puts attributed threads first and
 * gives each thread a row budget. One of two walkers then appends that thread's rows, parents
 * first or deepest first, to the shared rows and omitted count. Both walkers use an explicit
 * stack, so deep trees do not use up the call stack. At the end, rows are dropped from the tail
 * until the text fits.
 */
#include "TolvaneKit/diagnostics/CrashStackSummary.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

#include <algorithm>
#include <vector>

namespace tolvane::CrashStackSummary {

namespace {

QJsonArray stackSummaryObjects(const QJsonValue& value)
{
    QJsonArray out;
    // Anything but an array gives an empty result, and elements that are not objects are skipped,
    // so malformed parts of a tree shrink the summary instead of failing it.
    if (!value.isArray()) return out;
    for (const QJsonValue& v : value.toArray())
        if (v.isObject()) out.append(v);
    return out;
}

double stackSummarySamples(const QJsonObject& frame)
{
    const QJsonValue v = frame.value(QStringLiteral("sampleCount"));
    // A missing or non-numeric count ranks as 0.
    return v.isDouble() ? v.toDouble() : 0;
}

// The index is the thread's place before attributed threads are moved to the front, so rows keep
// the input's numbering among valid stacks.
struct StackSummaryThread {
    int index;
    bool attributed;
    QJsonArray roots;
};

void walkParentsFirst(const StackSummaryThread& thread, int budget, QJsonArray& rows, qint64& omitted)
{
    struct Item {
        QJsonObject frame;
        int depth;
    };
    std::vector<Item> stack;
    // Pushed in reverse so that the first root is popped first; sub-frames below are handled the
    // same way. A root A with children B and C gives A, B, C.
    for (qsizetype i = thread.roots.size() - 1; i >= 0; --i) stack.push_back({thread.roots.at(i).toObject(), 0});
    int taken = 0;
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        if (taken >= budget) {
            // Counts the frame just popped and those still waiting: with 3 on the stack, 4 are
            // added. Their own sub-frames are not looked at, so the count is a minimum.
            omitted += qint64(stack.size()) + 1;
            return;
        }
        rows.append(frameRow(item.frame, thread.index, item.depth, thread.attributed));
        ++taken;
        const QJsonArray subs = stackSummaryObjects(item.frame.value(QStringLiteral("subFrames")));
        for (qsizetype i = subs.size() - 1; i >= 0; --i) stack.push_back({subs.at(i).toObject(), item.depth + 1});
    }
}

void walkDeepestFirst(const StackSummaryThread& thread, int budget, QJsonArray& rows, qint64& omitted)
{
    struct Item {
        QJsonObject frame;
        int depth;
        // Set when the frame's sub-frames have been pushed above it; popping it again means its
        // subtree is done and its own row can follow.
        bool expanded;
    };
    QJsonArray threadRows;
    std::vector<Item> stack;
    const QJsonArray roots = orderedFrames(thread.roots, true);
    for (qsizetype i = roots.size() - 1; i >= 0; --i) stack.push_back({roots.at(i).toObject(), 0, false});
    int visits = 0;
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        if (item.expanded) {
            threadRows.append(frameRow(item.frame, thread.index, item.depth, thread.attributed));
            continue;
        }
        // Limits the work on a huge tree. Frames never opened are counted as omitted, while the
        // expanded ones left on the stack still get rows, innermost first, so the visited frames
        // keep their callers.
        if (visits >= framesVisitedPerThread) {
            qint64 unvisited = 0;
            for (const Item& left : stack)
                if (!left.expanded) ++unvisited;
            omitted += unvisited + 1;
            while (!stack.empty()) {
                const Item left = std::move(stack.back());
                stack.pop_back();
                if (left.expanded) threadRows.append(frameRow(left.frame, thread.index, left.depth, thread.attributed));
            }
            break;
        }
        const QJsonArray subs = stackSummaryObjects(item.frame.value(QStringLiteral("subFrames")));
        ++visits;
        if (subs.isEmpty()) {
            threadRows.append(frameRow(item.frame, thread.index, item.depth, thread.attributed));
            continue;
        }
        stack.push_back({item.frame, item.depth, true});
        const QJsonArray ordered = orderedFrames(subs, true);
        for (qsizetype i = ordered.size() - 1; i >= 0; --i) stack.push_back({ordered.at(i).toObject(), item.depth + 1, false});
    }
    // The outermost frames come last, so cutting the tail keeps the deep ones. With 30 rows and a
    // budget of 25, the last 5 go and omitted grows by 5.
    if (threadRows.size() > budget) {
        omitted += threadRows.size() - budget;
        while (threadRows.size() > budget) threadRows.removeLast();
    }
    for (const QJsonValue& row : threadRows) rows.append(row);
}

} // namespace

QJsonArray orderedFrames(const QJsonArray& frames, bool hottestFirst)
{
    if (!hottestFirst || frames.size() < 2) return frames;
    std::vector<QJsonObject> list;
    list.reserve(size_t(frames.size()));
    for (const QJsonValue& v : frames) list.push_back(v.toObject());
    // Stable, so equal counts keep their input order: 2, 5, 5 becomes the first 5, the second 5,
    // then 2.
    std::stable_sort(list.begin(), list.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return stackSummarySamples(a) > stackSummarySamples(b);
    });
    QJsonArray out;
    for (const QJsonObject& o : list) out.append(o);
    return out;
}

QJsonObject frameRow(const QJsonObject& frame, int thread, int depth, bool attributed)
{
    QJsonObject row{{QStringLiteral("thread"), thread},
                    {QStringLiteral("depth"), depth},
                    {QStringLiteral("threadAttributed"), attributed}};
    for (const char* key : {"binaryName", "binaryUUID", "address", "offsetIntoBinaryTextSegment", "sampleCount"}) {
        const QString k = QString::fromLatin1(key);
        // Copies only keys the frame has, so an absent value is not mistaken for zero. Sub-frames
        // are not copied, which keeps the row flat; depth carries the nesting.
        if (frame.contains(k)) row.insert(k, frame.value(k));
    }
    return row;
}

QString json(const QByteArray& data, int maximumBytes, bool deepestFirst)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        throw CrashStackSummaryError(CrashStackSummaryError::Code::notJson, "call-stack tree is not JSON");
    if (!doc.isObject())
        throw CrashStackSummaryError(CrashStackSummaryError::Code::fileReadCorruptFile, "call-stack tree is not an object");

    const QJsonArray stacks = stackSummaryObjects(doc.object().value(QStringLiteral("callStacks")));
    std::vector<StackSummaryThread> threads;
    for (qsizetype i = 0; i < stacks.size(); ++i) {
        const QJsonObject stack = stacks.at(i).toObject();
        const QJsonValue attributed = stack.value(QStringLiteral("threadAttributed"));
        threads.push_back({int(i), attributed.isBool() && attributed.toBool(),
                           stackSummaryObjects(stack.value(QStringLiteral("callStackRootFrames")))});
    }
    // Attributed threads use the shared row total first. Each group keeps its input order.
    std::stable_partition(threads.begin(), threads.end(), [](const StackSummaryThread& t) { return t.attributed; });

    QJsonArray rows;
    qint64 omitted = 0;
    for (const StackSummaryThread& thread : threads) {
        // In deepest-first mode, a thread that starts while there are still no rows is favoured
        // even if it is not attributed.
        const bool favoured = thread.attributed || (deepestFirst && rows.isEmpty());
        const int so = int(rows.size());
        // The thread gets its own allowance or what remains of the total, whichever is less: an
        // allowance of 25 with 10 rows left gives a budget of 10.
        const int limit = std::min(so + (favoured ? rowsPerFavouredThread : rowsPerOtherThread), rowsInTotal);
        const int budget = limit - so;
        if (budget <= 0) {
            // Only the roots of a skipped thread are counted, which again keeps the figure a
            // minimum.
            omitted += thread.roots.size();
            continue;
        }
        if (deepestFirst) walkDeepestFirst(thread, budget, rows, omitted);
        else walkParentsFirst(thread, budget, rows, omitted);
    }

    // The text is built anew after each drop, as both the rows and the count change. From 12 rows
    // and 4 omitted, two drops give 10 and 6. If even an empty list exceeds the limit, it throws.
    for (;;) {
        const QByteArray bytes =
            QJsonDocument(QJsonObject{{QStringLiteral("frames"), rows}, {QStringLiteral("omittedFramesAtLeast"), omitted}})
                .toJson(QJsonDocument::Compact);
        if (bytes.size() <= maximumBytes) return QString::fromUtf8(bytes);
        if (rows.isEmpty())
            throw CrashStackSummaryError(CrashStackSummaryError::Code::fileWriteOutOfSpace,
                                         "call-stack summary does not fit the limit");
        rows.removeLast();
        ++omitted;
    }
}

} // namespace tolvane::CrashStackSummary
