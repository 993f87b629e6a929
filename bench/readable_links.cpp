// Linking a message with many web addresses: `ConversationReadableLinks::annotate`
// over 8,000 addresses in 250 KB of text against `detectWebAddresses` finding
// them in the same text (goal at most 2), and the same message doubled to
// 16,000 addresses in 500 KB against the 250 KB one (goal at most about 2.2:
// the work follows the text; finding the addresses alone is doubled beside
// it). Counters: `links`, the links made, which must equal the addresses
// placed.
#include "TolvaneKit/models/chat/ConversationReadableLinks.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

using namespace tolvane;
namespace Links = tolvane::ConversationReadableLinks;

namespace {

/// `count` addresses, each with its words, 32 characters apiece (8,000 make
/// 256,000 characters: 250 KB of text).
QString addresses(int count)
{
    QString out;
    out.reserve(qsizetype(count) * 32);
    for (int i = 0; i < count; ++i) {
        QString item = (i % 3 == 0   ? QStringLiteral("see https://ex.com/p/%1")
                        : i % 3 == 1 ? QStringLiteral("at www.site%1.org")
                                     : QStringLiteral("or docs%1.example.dev/x"))
                           .arg(i);
        item += i % 5 == 4 ? QLatin1Char('\n') : QLatin1Char(' ');
        while (item.size() < 32) item.prepend(QLatin1Char(i % 2 ? '-' : '_'));
        out += item.left(32);
    }
    return out;
}

const QString& message(int count)
{
    static const QString eight = addresses(8'000);
    static const QString sixteen = addresses(16'000);
    return count == 8'000 ? eight : sixteen;
}

void annotate(benchmark::State& state, int count)
{
    const ReadableText text(message(count));
    qsizetype links = 0;
    for (auto _ : state) {
        const ReadableText linked = Links::annotate(text, false, std::nullopt);
        links = linked.links().size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = double(links);
    state.counters["chars"] = double(text.text().size());
    if (links != count) state.SkipWithError("not every address was linked");
}

void BM_Annotate8000(benchmark::State& state) { annotate(state, 8'000); }
void BM_Annotate16000(benchmark::State& state) { annotate(state, 16'000); }

void detect(benchmark::State& state, int count)
{
    const QString& text = message(count);
    qsizetype found = 0;
    for (auto _ : state) {
        found = Links::detectWebAddresses(text).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["links"] = double(found);
}

void BM_DetectWebAddresses8000(benchmark::State& state) { detect(state, 8'000); }
void BM_DetectWebAddresses16000(benchmark::State& state) { detect(state, 16'000); }

} // namespace

BENCHMARK(BM_DetectWebAddresses8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectWebAddresses16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Annotate8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Annotate16000)->Unit(benchmark::kMillisecond);

TOLVANE_BENCH_RATIO(BM_Annotate8000, BM_DetectWebAddresses8000);
TOLVANE_BENCH_RATIO(BM_Annotate16000, BM_Annotate8000);
TOLVANE_BENCH_RATIO(BM_DetectWebAddresses16000, BM_DetectWebAddresses8000);
