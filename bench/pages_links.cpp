// Page links in a long message: `TolvanePageLink::find` over 1 MB of text with
// 50 page links, against one global match of the bare page-address pattern
// over the same text (goal at most 1.5), and over 1 MB without the pages host
// against that baseline (goal at most 0.1: the host pre-check spares the
// patterns). Counters: `links`, the links found (50, and 0 without the host).
#include "TolvaneKit/models/pages/TolvanePage.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QRegularExpression>

using namespace tolvane;

namespace {

constexpr qsizetype kMessageChars = 1 << 20;

/// About 1 MB of prose; with `links`, 50 page links spread through it, every
/// fifth written as a markdown link.
QString pagesMessage(bool links)
{
    QString out;
    out.reserve(kMessageChars + 4096);
    const QString words = QStringLiteral("The build passed on the workstation and the notes are ready for review. ");
    const qsizetype step = kMessageChars / 50;
    int placed = 0;
    while (out.size() < kMessageChars) {
        out += words;
        if (links && out.size() >= step * (placed + 1) && placed < 50) {
            const QString id = QStringLiteral("PageLinkBench%1").arg(placed, 9, 10, QLatin1Char('0')); // 22 characters
            const QString url = QStringLiteral("https://pages.tolvane.app/p/") + id + QLatin1Char('/');
            out += placed % 5 == 0 ? QStringLiteral("[Plan %1](%2) ").arg(placed).arg(url) : url + QLatin1Char(' ');
            ++placed;
        }
    }
    return out;
}

const QString& withLinks()
{
    static const QString text = pagesMessage(true);
    return text;
}

const QString& withoutHost()
{
    static const QString text = pagesMessage(false);
    return text;
}

void BM_FindPageLinks(benchmark::State& state)
{
    qsizetype links = 0;
    for (auto _ : state) {
        links = TolvanePageLink::find(withLinks()).size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = double(links);
    if (links != 50) state.SkipWithError("not every page link was found");
}

void BM_FindWithoutPagesHost(benchmark::State& state)
{
    qsizetype links = 0;
    for (auto _ : state) {
        links = TolvanePageLink::find(withoutHost()).size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = double(links);
}

void BM_BarePatternMatch(benchmark::State& state)
{
    static const QRegularExpression bare(
        QStringLiteral("https://pages\\.tolvane\\.app/p/[A-Za-z0-9_-]{22}/?(?:[?#][^\\s)>\\]]*)?"));
    qsizetype links = 0;
    for (auto _ : state) {
        links = 0;
        for (auto it = bare.globalMatch(withLinks()); it.hasNext(); it.next()) ++links;
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = double(links);
}

} // namespace

BENCHMARK(BM_BarePatternMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPageLinks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWithoutPagesHost)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_FindPageLinks, BM_BarePatternMatch);
TOLVANE_BENCH_RATIO(BM_FindWithoutPagesHost, BM_BarePatternMatch);
