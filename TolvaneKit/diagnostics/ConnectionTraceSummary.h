#pragma once
// A list of connection traces (the ring's, newest first) condensed into one
// row per span name: count, lower median and maximum in milliseconds, and
// whether the last sample met succeeded; the slowest span, the network type
// of the first trace and the number of traces. Pure.
//
// Rows follow the nine session spans and then the four speed-test spans in
// their declared order; other names come after them in ascending text order.
// "ready_total" counts only from "open" traces. The slowest span is the row
// with the largest median other than "speedtest_total" (the earlier row on a
// tie); "speedtest_total" only when it is the sole row.

#include "TolvaneKit/diagnostics/ConnectionSpanSummary.h"
#include "TolvaneKit/diagnostics/ConnectionTrace.h"

#include <QtCore/QList>

#include <optional>

namespace tolvane {

struct ConnectionTraceSummary {
    QList<ConnectionSpanSummary> spans;
    std::optional<QString> slowestSpan;
    ConnectionTraceContract::NetworkType networkType = ConnectionTraceContract::NetworkType::unknown;
    qsizetype traceCount = 0;

    static ConnectionTraceSummary build(const QList<ConnectionTrace>& traces);
    /// 0 for no values; otherwise the ascending sort's element at (n − 1) / 2.
    static double p50(QList<double> values);

    bool operator==(const ConnectionTraceSummary&) const = default;
};

} // namespace tolvane
