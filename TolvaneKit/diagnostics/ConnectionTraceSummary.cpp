/*
 * Groups the spans of all given traces by name and reduces each group to one row. build() collects
 * samples in a hash, sorts the names, computes the figures for each row and then picks the slowest
 * from the finished rows. The canonical order is built on first use and shared by later calls; the
 * other data is local to the call.
 */
#include "TolvaneKit/diagnostics/ConnectionTraceSummary.h"

#include <QtCore/QHash>

#include <algorithm>

namespace tolvane {

namespace {

/// The canonical row order: session spans, then speed-test spans.
const QStringList& summaryCanonicalOrder()
{
    // Positions serve as sort ranks in build(): 0 to 8 for the session spans, 9 to 12 for the
    // speed-test spans.
    static const QStringList order = [] {
        QStringList names;
        for (const auto span : ConnectionTraceContract::allSpans()) names.append(ConnectionTraceContract::toString(span));
        for (const auto span : ConnectionTraceContract::allSpeedtestSpans())
            names.append(ConnectionTraceContract::toString(span));
        return names;
    }();
    return order;
}

struct SummarySamples {
    QList<double> ms;
    bool lastOk = true;
};

} // namespace

double ConnectionTraceSummary::p50(QList<double> values)
{
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    // An even count takes the lower middle value instead of an average: 10, 20, 30, 40 gives index
    // 1, so 20. Five values give index 2.
    return values.at((values.size() - 1) / 2);
}

ConnectionTraceSummary ConnectionTraceSummary::build(const QList<ConnectionTrace>& traces)
{
    const QString readyTotal = ConnectionTraceContract::toString(ConnectionTraceContract::Span::readyTotal);
    const QString speedtestTotal = ConnectionTraceContract::toString(ConnectionTraceContract::SpeedtestSpan::total);

    QHash<QString, SummarySamples> samples;
    for (const ConnectionTrace& trace : traces) {
        for (const ConnectionTrace::SpanRecord& span : trace.spans) {
            // This check must precede the samples[] lookup, which inserts an entry for a new name;
            // otherwise a reconnect trace alone would create a "ready_total" row with no samples.
            if (span.name == readyTotal && trace.kind != ConnectionTraceContract::Kind::open) continue;
            SummarySamples& entry = samples[span.name];
            entry.ms.append(span.ms);
            // Each sample overwrites the flag, so the last one in list order stays. In a
            // newest-first list that is from the oldest trace holding the span.
            entry.lastOk = span.ok;
        }
    }

    const QStringList& order = summaryCanonicalOrder();
    QStringList names = samples.keys();
    std::sort(names.begin(), names.end(), [&order](const QString& a, const QString& b) {
        qsizetype ra = order.indexOf(a);
        qsizetype rb = order.indexOf(b);
        // indexOf() gives -1 for a name outside the canonical list, which would sort it first. The
        // list's size, 13, ranks it after the known names, and the text comparison settles equal
        // ranks, as hash keys come in no fixed order.
        if (ra < 0) ra = order.size();
        if (rb < 0) rb = order.size();
        if (ra != rb) return ra < rb;
        return a < b;
    });

    ConnectionTraceSummary summary;
    for (const QString& name : names) {
        const SummarySamples& entry = samples.value(name);
        ConnectionSpanSummary row;
        row.name = name;
        row.count = entry.ms.size();
        row.p50Ms = p50(entry.ms);
        row.maxMs = entry.ms.isEmpty() ? 0 : *std::max_element(entry.ms.begin(), entry.ms.end());
        row.lastOk = entry.lastOk;
        summary.spans.append(row);
    }

    const auto slowestOf = [&summary](bool skipTotal, const QString& total) -> std::optional<QString> {
        const ConnectionSpanSummary* best = nullptr;
        for (const ConnectionSpanSummary& row : summary.spans) {
            if (skipTotal && row.name == total) continue;
            if (!best || row.p50Ms > best->p50Ms) best = &row;
        }
        return best ? std::optional<QString>(best->name) : std::nullopt;
    };
    summary.slowestSpan = slowestOf(true, speedtestTotal);
    // The first pass finds nothing when there are no rows or "speedtest_total" stands alone; the
    // second then yields nothing or that row.
    if (!summary.slowestSpan) summary.slowestSpan = slowestOf(false, speedtestTotal);

    summary.networkType = traces.isEmpty() ? ConnectionTraceContract::NetworkType::unknown : traces.first().network.type;
    summary.traceCount = traces.size();
    return summary;
}

} // namespace tolvane
