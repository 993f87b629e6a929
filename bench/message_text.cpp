// Message text parsing against a bare line split of the same bytes: the
// block parse of a 1 MB reply and of 20,000 table lines, the HTML tree of
// 1 MB of HTML and of 100,000 unclosed comments. Doubling an input must cost
// at most about twice the time, and a 1 MB reply stays within 20 times the
// bare split. And bubble rich text of 300 rows, warm against cold.
#include "TolvaneKit/models/chat/ChatBubbleStyle.h"
#include "TolvaneKit/models/chat/ChatRenderCache.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionHtmlTree.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

using namespace tolvane;

namespace {

// Appends whole copies of `piece` until the text holds at least `bytes` characters, so it can run
// over by up to one piece less one character and never ends inside a piece. The length counts
// `QChar`s, two bytes each in memory. `piece` must not be empty, or the loop would not end.
QString repeatedTo(const QString& piece, qsizetype bytes)
{
    QString out;
    // The last copy starts below `bytes`, so the text ends below this sum and one allocation is
    // enough.
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out += piece;
    return out;
}

// The first call builds both sizes, whichever is asked for; later calls hand back references to
// the same static texts.
const QString& reply(int megabytes)
{
    // Headings, inline marks, lists, nested quotes, a table, a code fence, a rule and a stray
    // pipe: repeating the piece makes the parser change block kind every few lines.
    static const QString piece = QStringLiteral(
        "## Build report\n"
        "The run finished with **two** warnings and one *flaky* test; see [the log](https://ex.com/log).\n"
        "It touched `src/main.cpp` and the parser.\n"
        "\n"
        "- Unit tests green\n"
        "- Lint: 3 notes\n"
        "1. Update the changelog\n"
        "2) Tag the release\n"
        "> Note: the cache was cold.\n"
        "> > nested remark\n"
        "\n"
        "| Suite | Result |\n"
        "|:---|---:|\n"
        "| core | 412 |\n"
        "| ui | 97 |\n"
        "\n"
        "```\n"
        "$ make check\n"
        "all good\n"
        "```\n"
        "---\n"
        "Plain closing line with a | pipe that is no table.\n\n");
    static const QString one = repeatedTo(piece, 1 << 20);
    static const QString two = repeatedTo(piece, 2 << 20);
    // Any argument other than 1 gives the larger text, so a new size needs its own static.
    return megabytes == 1 ? one : two;
}

// One header and its delimiter line, then exactly `count` body rows, all in a single table. Only
// 20'000 selects the smaller text.
const QString& tableLines(int count)
{
    static const QString header = QStringLiteral("| name | size | note |\n|---|:---:|---|\n");
    // The text holds `\|`, a pipe inside the cell, so a plain split at every pipe would find one
    // cell too many.
    static const QString row = QStringLiteral("| item | 42 | a cell with \\| escaped pipe |\n");
    // The target is an exact multiple of the row length, so nothing runs over: 20,000 rows, not
    // 20,001.
    static const QString twenty = header + repeatedTo(row, 20'000 * row.size());
    static const QString forty = header + repeatedTo(row, 40'000 * row.size());
    return count == 20'000 ? twenty : forty;
}

const QString& html(int megabytes)
{
    // The `li`, `th`, `td` and `tr` elements are left open, as HTML allows, so the tree has to
    // close them itself. Entities, a closed comment and a line break inside `pre` are in the mix
    // too.
    static const QString piece = QStringLiteral(
        "<h3>Report</h3><p>Ran <code>make &lt;t&gt;</code>&nbsp;on <b>main</b>.</p>"
        "<ul><li>one<li>two <a href=\"https://ex.com/a?b=1\">link</a></ul>"
        "<table><tr><th>A<th>B<tr><td>1<td>2</table><!-- note --><pre>x\ny</pre>\n");
    static const QString one = repeatedTo(piece, 1 << 20);
    static const QString two = repeatedTo(piece, 2 << 20);
    return megabytes == 1 ? one : two;
}

// Comment openers with no `-->` anywhere. A parser that searches to the end of the text for each
// opener would do quadratic work, and twice the openers would then take about four times as long,
// not two.
const QString& comments(int count)
{
    // Each opener is four characters, so 400,000 characters make exactly 100,000 openers.
    static const QString a = QStringLiteral("<p>x</p>") + repeatedTo(QStringLiteral("<!--"), 100'000 * 4);
    static const QString b = QStringLiteral("<p>x</p>") + repeatedTo(QStringLiteral("<!--"), 200'000 * 4);
    return count == 100'000 ? a : b;
}

// The baseline: finds the line breaks and builds the list of lines, with no parsing.
// `DoNotOptimize` keeps the unused result from being dropped.
void bareSplit(benchmark::State& state, const QString& text)
{
    for (auto _ : state) benchmark::DoNotOptimize(text.split(QLatin1Char('\n')));
}

void blocks(benchmark::State& state, const QString& text)
{
    for (auto _ : state) benchmark::DoNotOptimize(SessionConversationDisplay::parseMarkdownBlocks(text));
}

void tree(benchmark::State& state, const QString& text)
{
    for (auto _ : state) benchmark::DoNotOptimize(SessionHtmlTree::parse(text));
}

// The text is an argument, so it is built before the helper enters its timing loop, even on the
// first call.
void BM_ReplyBlocks1MB(benchmark::State& s) { blocks(s, reply(1)); }
void BM_ReplyBlocks2MB(benchmark::State& s) { blocks(s, reply(2)); }
void BM_ReplySplit1MB(benchmark::State& s) { bareSplit(s, reply(1)); }
void BM_ReplySplit2MB(benchmark::State& s) { bareSplit(s, reply(2)); }
void BM_TableBlocks20k(benchmark::State& s) { blocks(s, tableLines(20'000)); }
void BM_TableBlocks40k(benchmark::State& s) { blocks(s, tableLines(40'000)); }
void BM_TableSplit20k(benchmark::State& s) { bareSplit(s, tableLines(20'000)); }
void BM_HtmlTree1MB(benchmark::State& s) { tree(s, html(1)); }
void BM_HtmlTree2MB(benchmark::State& s) { tree(s, html(2)); }
void BM_HtmlSplit1MB(benchmark::State& s) { bareSplit(s, html(1)); }
void BM_CommentsTree100k(benchmark::State& s) { tree(s, comments(100'000)); }
void BM_CommentsTree200k(benchmark::State& s) { tree(s, comments(200'000)); }
// This text has no line break, so the split scans all of it and returns a single string.
void BM_CommentsSplit100k(benchmark::State& s) { bareSplit(s, comments(100'000)); }

// `arg` fills all four `%1` places with the row number, so the 300 texts all differ and no row can
// be served by another row's cached result.
QStringList messageTextRows()
{
    QStringList out;
    for (int i = 0; i < 300; ++i)
        out << QStringLiteral("Row %1: the **build** of `module-%1` passed; details at https://ex.com/builds/%1 and "
                              "[the log](https://ex.com/log/%1).")
                   .arg(i);
    return out;
}

// One iteration is a pass over all 300 rows, starting from an empty cache.
void BM_RichTextCold300(benchmark::State& state)
{
    const QStringList texts = messageTextRows();
    for (auto _ : state) {
        // Emptying the cache is kept out of the measured time; it has to happen on every
        // iteration, or the second pass would already be warm.
        state.PauseTiming();
        ChatRenderCache::clear();
        state.ResumeTiming();
        for (const QString& t : texts) benchmark::DoNotOptimize(ChatBubbleStyle::richText(t, false, false, std::nullopt));
    }
}

// The same pass as the cold case, with the cache filled beforehand.
void BM_RichTextWarm300(benchmark::State& state)
{
    const QStringList texts = messageTextRows();
    // Drops whatever earlier benchmarks left, so the cache starts with just these rows.
    ChatRenderCache::clear();
    // The untimed fill must use the same style arguments as the timed loop, so that both ask for
    // the same result.
    for (const QString& t : texts) ChatBubbleStyle::richText(t, false, false, std::nullopt);
    for (auto _ : state)
        for (const QString& t : texts) benchmark::DoNotOptimize(ChatBubbleStyle::richText(t, false, false, std::nullopt));
}

} // namespace

BENCHMARK(BM_ReplyBlocks1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyBlocks2MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplySplit1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplySplit2MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableBlocks20k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableBlocks40k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSplit20k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlTree1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlTree2MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlSplit1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommentsTree100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommentsTree200k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommentsSplit100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextCold300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RichTextWarm300)->Unit(benchmark::kMicrosecond);

// Pairs of one parser at two sizes show growth: about 2 is linear, about 4 quadratic. Pairs
// against a split show the cost of parsing over merely finding the lines.
TOLVANE_BENCH_RATIO(BM_ReplyBlocks2MB, BM_ReplyBlocks1MB);
TOLVANE_BENCH_RATIO(BM_ReplyBlocks1MB, BM_ReplySplit1MB);
TOLVANE_BENCH_RATIO(BM_TableBlocks40k, BM_TableBlocks20k);
TOLVANE_BENCH_RATIO(BM_TableBlocks20k, BM_TableSplit20k);
TOLVANE_BENCH_RATIO(BM_HtmlTree2MB, BM_HtmlTree1MB);
TOLVANE_BENCH_RATIO(BM_HtmlTree1MB, BM_HtmlSplit1MB);
TOLVANE_BENCH_RATIO(BM_CommentsTree200k, BM_CommentsTree100k);
TOLVANE_BENCH_RATIO(BM_CommentsTree100k, BM_CommentsSplit100k);
// Here a higher ratio is the better one: it is what the cache saves on a repeated pass.
TOLVANE_BENCH_RATIO(BM_RichTextCold300, BM_RichTextWarm300);
