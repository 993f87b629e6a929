// The rail's load helper over a 2,000-row fleet and the history reader's text.
//
// - BM_SearchRefreshMainThread: the main thread's processor time of one
//   `FleetSidebarLoadHelper::decodeSearch` of a changed answer (the decode
//   and comparison run on a worker; only the payload returns), against the
//   same decode and comparison done on the main thread
//   (BM_SearchRefreshOnMainThread). Goal: at most 1 ms a refresh.
// - BM_CompareUnchanged / BM_CompareChanged: the comparison of a decoded
//   answer with the rows shown, equal rows (no key computation) against
//   rows with every tenth title changed. Goal: at most 0.6.
// - BM_HistoryText20000 / BM_HistoryText10000: the history text grown page
//   by page (500 events a page) to 20,000 and to 10,000 events. Goal: at
//   most 2.2 (linear growth).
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

constexpr int kRows = 2000;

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
        FleetSessionSearchResponse::fromBytes(headerTailAnswer(bench::fleetRows(kRows))).sessions;
    return rows;
}

const QByteArray& sameAnswer()
{
    static const QByteArray bytes = headerTailAnswer(bench::fleetRows(kRows));
    return bytes;
}

const QByteArray& changedAnswer()
{
    static const QByteArray bytes = [] {
        QList<FleetSearchSession> rows = bench::fleetRows(kRows);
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
        if (!payload.rowsChanged || payload.changedKeys.size() != kRows / 10) state.SkipWithError("wrong payload");
        state.SetIterationTime(double(spent) / 1e9);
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
        FleetSidebarLoadHelper::SearchPayload payload = FleetSidebarLoadHelper::compareSearch(decoded, rows);
        if (payload.rowsChanged != changed) state.SkipWithError("wrong comparison");
        benchmark::DoNotOptimize(payload);
    }
}

void BM_CompareUnchanged(benchmark::State& state)
{
    headerTailCompare(state, sameAnswer(), false);
}

void BM_CompareChanged(benchmark::State& state)
{
    headerTailCompare(state, changedAnswer(), true);
}

QList<SessionConversationEvent> historyEvents(int count)
{
    QList<SessionConversationEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        SessionConversationEvent e;
        e.eventID = QStringLiteral("e%1").arg(i);
        e.type = i % 2 ? QStringLiteral("assistant.output") : QStringLiteral("user.message");
        e.source = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
        e.content = QStringLiteral("Message %1: copied the nightly backup of the photo library, 1,204 files.").arg(i);
        events.append(e);
    }
    return events;
}

void headerTailHistory(benchmark::State& state, int count)
{
    const QList<SessionConversationEvent> all = historyEvents(count);
    constexpr int page = 500;
    for (auto _ : state) {
        SessionHistoryTextBuilder builder;
        QList<SessionConversationEvent> shown;
        for (int at = 0; at < count; at += page) {
            shown.append(all.mid(at, page));
            benchmark::DoNotOptimize(builder.update(shown));
        }
        if (builder.eventsRead() != count) state.SkipWithError("short text");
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
BENCHMARK(BM_SearchRefreshOnMainThread)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryText10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryText20000)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_SearchRefreshMainThread, BM_SearchRefreshOnMainThread);
TOLVANE_BENCH_RATIO(BM_CompareUnchanged, BM_CompareChanged);
TOLVANE_BENCH_RATIO(BM_HistoryText20000, BM_HistoryText10000);
