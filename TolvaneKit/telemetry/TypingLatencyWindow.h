#pragma once
// Collects typing latencies and summarises every `size` of them: the median,
// the 95th percentile and the largest, in whole milliseconds.

#include <QtCore/QList>

#include <optional>

namespace tolvane {

struct TypingLatencyWindow {
    struct Summary {
        qint64 keys = 0;
        qint64 p50Ms = 0;
        qint64 p95Ms = 0;
        qint64 maxMs = 0;
        bool operator==(const Summary&) const = default;
    };

    int size = 20;
    /// Latencies (ms) since the last summary.
    QList<double> values;

    explicit TypingLatencyWindow(int size = 20) : size(size) {}

    /// Adds one latency (negative, infinite or not a number counts as 0); the
    /// `size`-th one gives the summary and empties the window. The value at
    /// rank q is the sorted element min(ceil(n q) - 1, n - 1), rounded to the
    /// nearest millisecond (halves away from zero).
    std::optional<Summary> add(double milliseconds);
};

} // namespace tolvane
