/*
 * Gathers latencies until the window is full, then summarises a sorted copy and starts again
 * empty, so no value counts in two summaries.
 */
#include "TolvaneKit/telemetry/TypingLatencyWindow.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

// With 20 values, 0.5 gives index 9 and 0.95 gives index 18: the 10th and 19th smallest.
qint64 typingRank(const QList<double>& sorted, double q)
{
    const qsizetype n = sorted.size();
    const qsizetype at = std::min<qsizetype>(static_cast<qsizetype>(std::ceil(double(n) * q)) - 1, n - 1);
    return static_cast<qint64>(std::round(sorted[std::max<qsizetype>(0, at)]));
}

} // namespace

std::optional<TypingLatencyWindow::Summary> TypingLatencyWindow::add(double milliseconds)
{
    // An unusable value is stored as 0 rather than skipped, so it still counts towards `size`.
    values.append(std::isfinite(milliseconds) && milliseconds > 0 ? milliseconds : 0.0);
    if (values.size() < size) return std::nullopt;
    QList<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    values.clear();
    Summary summary;
    summary.keys = sorted.size();
    summary.p50Ms = typingRank(sorted, 0.5);
    summary.p95Ms = typingRank(sorted, 0.95);
    summary.maxMs = static_cast<qint64>(std::round(sorted.last()));
    return summary;
}

} // namespace tolvane
