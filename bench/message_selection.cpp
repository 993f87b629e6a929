// Opening "Select text" on a 200 KB agent reply: the sheet's document built
// block by block through a cursor (parsing included: every iteration's text
// differs, so no cached blocks are reused), against
// `QTextDocument::setPlainText` of the same text. Target: at most 5×.
#include "TolvaneKit/views/chat/MessageSelectionDocument.h"
#include "TolvaneKit/views/chat/MessageTextSelectionSheet.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtGui/QTextDocument>
#include <QtWidgets/QTextBrowser>

using namespace tolvane;

namespace {

QString bigReply()
{
    QString text;
    int section = 0;
    while (text.size() < 200 * 1024) {
        ++section;
        text += QStringLiteral("## Step %1: checking the backup disk\n\n").arg(section);
        text += QStringLiteral("The job runs `rsync` as the **backup** user, but the target disk was remounted "
                               "read-only at 02:14; see https://example.com/runbook/%1 for the runbook. "
                               "The kernel log shows I/O errors on `/dev/sdb1` and the *last* good run was on the 13th.\n\n")
                    .arg(section);
        text += QStringLiteral("- Reallocated sectors: 48\n- Pending sectors: 3\n- Self-test: failed\n\n");
        text += QStringLiteral("> The disk should be replaced before the next run.\n\n");
        text += QStringLiteral("```\n$ smartctl -a /dev/sdb\nSMART overall-health self-assessment test result: FAILED\n```\n\n");
    }
    return text;
}

const QString& reply()
{
    static const QString text = bigReply();
    return text;
}

void BM_SelectTextSheet(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        // A different text each round: the parse is measured, not the cache.
        MessageTextSelectionSheet sheet(reply() + QStringLiteral("\n\nRound %1.").arg(++round), true);
        benchmark::DoNotOptimize(sheet.browser()->document()->characterCount());
    }
    state.counters["bytes"] = double(reply().size() * 2);
}
BENCHMARK(BM_SelectTextSheet)->Unit(benchmark::kMillisecond)->Iterations(10);

// The reply as the app meets it: the transcript has already parsed it for the
// bubble, so its blocks come from the render cache.
void BM_SelectTextSheetParsed(benchmark::State& state)
{
    const QString text = reply() + QStringLiteral("\n\nShown.");
    { MessageTextSelectionSheet warm(text, true); }
    for (auto _ : state) {
        MessageTextSelectionSheet sheet(text, true);
        benchmark::DoNotOptimize(sheet.browser()->document()->characterCount());
    }
}
BENCHMARK(BM_SelectTextSheetParsed)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SetPlainTextBaseline(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        QTextDocument document;
        document.setPlainText(reply() + QStringLiteral("\n\nRound %1.").arg(++round));
        benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(BM_SetPlainTextBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);
TOLVANE_BENCH_RATIO(BM_SelectTextSheet, BM_SetPlainTextBaseline);
TOLVANE_BENCH_RATIO(BM_SelectTextSheetParsed, BM_SetPlainTextBaseline);

} // namespace
