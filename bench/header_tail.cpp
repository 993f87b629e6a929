// The rail's load helper over a 2,000-row fleet and the history reader's text.
//
// - BM_SearchRefreshMainThread: the main thread's processor time of one
//   `FleetSidebarLoadHelper::decodeSearch` of a changed answer (the decode
//   and comparison run on a worker; only the payload returns), against the
//   same decode and comparison done on the main thread
//   (BM_SearchRefreshOnMainThread). Goal: at most 1 ms a refresh.
// - BM_CompareUnchanged / BM_CompareChanged: the comparison of a decoded
//   answer with the rows shown, equal rows (no key computation) against
//   rows whose last title changed (the same walk, then the keys). Goal: at
//   most 0.6.
// - BM_HistoryText20000 / BM_HistoryText10000: the history text grown page
//   by page (500 events a page) to 20,000 and to 10,000 events, the
//   builder's processor time only. Goal: at most 2.2 (linear growth).
// - BM_SearchRefreshMainThreadOneRow: the fixed cost of the hand-over.
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/presentation/SessionHistoryText.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneMac/sidebar/FleetSidebarLoadHelper.h"

#include "support/BenchFleet.h"
#include "support/Ratios.h"
#include "support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>

#include <optional>

namespace {

using namespace tolvane;

constexpr int kTailRows = 2000;

QByteArray headerTailAnswer(const QList<FleetSearchSession>& rows)
{
    FleetSessionSearchResponse answer;
    answer.ok = true;
    answer.sessions = rows;
    return QJsonDocument(answer.toJson()).toJson(QJsonDocument::Compact);
}

/// The rows shown: decoded from their own bytes, so they share nothing with an answer.
const QList<FleetSearchSession>& shownRows()
{
    static const QList<FleetSearchSession> rows =
        FleetSessionSearchResponse::fromBytes(headerTailAnswer(bench::fleetRows(kTailRows))).sessions;
    return rows;
}

const QByteArray& sameAnswer()
{
    static const QByteArray bytes = headerTailAnswer(bench::fleetRows(kTailRows));
    return bytes;
}

const QByteArray& changedAnswer()
{
    static const QByteArray bytes = [] {
        QList<FleetSearchSession> rows = bench::fleetRows(kTailRows);
        for (qsizetype i = 0; i < rows.size(); i += 10) rows[i].title += QStringLiteral(" (renamed)");
        return headerTailAnswer(rows);
    }();
    return bytes;
}

template <class T> T headerTailDrive(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> out;
    auto runner = [&]() -> QCoro::Task<void> {
        out = co_await std::move(task);
        loop.quit();
    };
    auto started = runner();
    if (!out) loop.exec();
    return std::move(*out);
}

void BM_SearchRefreshMainThread(benchmark::State& state)
{
    const QList<FleetSearchSession> rows = shownRows();
    for (auto _ : state) {
        const qint64 before = bench::threadCpuNs();
        FleetSidebarLoadHelper::SearchPayload payload =
            headerTailDrive(FleetSidebarLoadHelper::decodeSearch(changedAnswer(), rows));
        const qint64 spent = bench::threadCpuNs() - before;
        if (!payload.rowsChanged || payload.changedKeys.size() != kTailRows / 10) state.SkipWithError("wrong payload");
        state.SetIterationTime(double(spent) / 1e9);
        benchmark::DoNotOptimize(payload);
    }
}

/// The same call with a one-row answer: the fixed cost of handing work to a worker and back.
void BM_SearchRefreshMainThreadOneRow(benchmark::State& state)
{
    static const QByteArray one = headerTailAnswer(bench::fleetRows(1));
    const QList<FleetSearchSession> rows = shownRows();
    for (auto _ : state) {
        const qint64 before = bench::threadCpuNs();
        FleetSidebarLoadHelper::SearchPayload payload = headerTailDrive(FleetSidebarLoadHelper::decodeSearch(one, rows));
        state.SetIterationTime(double(bench::threadCpuNs() - before) / 1e9);
        benchmark::DoNotOptimize(payload);
    }
}

void BM_SearchRefreshOnMainThread(benchmark::State& state)
{
    const QList<FleetSearchSession> rows = shownRows();
    for (auto _ : state) {
        const qint64 before = bench::threadCpuNs();
        FleetSidebarLoadHelper::SearchPayload payload = FleetSidebarLoadHelper::searchPayload(changedAnswer(), rows);
        state.SetIterationTime(double(bench::threadCpuNs() - before) / 1e9);
        benchmark::DoNotOptimize(payload);
    }
}

void headerTailCompare(benchmark::State& state, const QByteArray& answer, bool changed)
{
    const QList<FleetSearchSession> rows = shownRows();
    const FleetSessionSearchResponse decoded = FleetSessionSearchResponse::fromBytes(answer);
    for (auto _ : state) {
        const qint64 before = bench::threadCpuNs();
        FleetSidebarLoadHelper::SearchPayload payload = FleetSidebarLoadHelper::compareSearch(decoded, rows);
        state.SetIterationTime(double(bench::threadCpuNs() - before) / 1e9);
        if (payload.rowsChanged != changed) state.SkipWithError("wrong comparison");
        benchmark::DoNotOptimize(payload);
    }
}

void BM_CompareUnchanged(benchmark::State& state)
{
    headerTailCompare(state, sameAnswer(), false);
}

/// The last row's title changed: the comparison walks the whole list, as an
/// unchanged one does, and then computes the changed keys.
const QByteArray& lastRowChangedAnswer()
{
    static const QByteArray bytes = [] {
        QList<FleetSearchSession> rows = bench::fleetRows(kTailRows);
        rows.last().title += QStringLiteral(" (renamed)");
        return headerTailAnswer(rows);
    }();
    return bytes;
}

void BM_CompareChanged(benchmark::State& state)
{
    headerTailCompare(state, lastRowChangedAnswer(), true);
}

QList<SessionConversationEvent> historyEvents(int count, int salt)
{
    QList<SessionConversationEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        SessionConversationEvent e;
        e.eventID = QStringLiteral("e%1").arg(i);
        e.type = i % 2 ? QStringLiteral("assistant.output") : QStringLiteral("user.message");
        e.source = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
        e.content = QStringLiteral("Message %1.%2: copied the nightly backup of the photo library, 1,204 files.").arg(salt).arg(i);
        events.append(e);
    }
    return events;
}

void headerTailHistory(benchmark::State& state, int count)
{
    constexpr int page = 500;
    int salt = 0;
    for (auto _ : state) {
        // New texts every run: the kit's per-text memo must not serve a repeat.
        state.PauseTiming();
        const QList<SessionConversationEvent> all = historyEvents(count, ++salt);
        state.ResumeTiming();
        // Only the text's growth is timed, not the making of the growing list.
        qint64 spent = 0;
        SessionHistoryTextBuilder builder;
        QList<SessionConversationEvent> shown;
        for (int at = 0; at < count; at += page) {
            shown.append(all.mid(at, page));
            const qint64 before = bench::threadCpuNs();
            const SessionHistoryTextBuilder::Change change = builder.update(shown);
            spent += bench::threadCpuNs() - before;
            if (change.rebuilt) state.SkipWithError("rebuilt");
        }
        if (builder.eventsRead() != count) state.SkipWithError("short text");
        state.SetIterationTime(double(spent) / 1e9);
    }
}

void BM_HistoryText10000(benchmark::State& state)
{
    headerTailHistory(state, 10'000);
}

void BM_HistoryText20000(benchmark::State& state)
{
    headerTailHistory(state, 20'000);
}

} // namespace

BENCHMARK(BM_SearchRefreshMainThread)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRefreshMainThreadOneRow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRefreshOnMainThread)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareChanged)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryText10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryText20000)->UseManualTime()->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_SearchRefreshMainThread, BM_SearchRefreshOnMainThread);
TOLVANE_BENCH_RATIO(BM_CompareUnchanged, BM_CompareChanged);
TOLVANE_BENCH_RATIO(BM_HistoryText20000, BM_HistoryText10000);
