// Fleet session search: decoding a 5,000-row search answer (against a bare
// JSON parse of the same bytes), running the search predicate over all rows
// once per keystroke, and safe titles of 10 KB and 100 KB.
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/models/sessions/SafeTitle.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

using namespace tolvane;

// Makes one repeatable search answer of 5,000 rows and times several ways of reading it. The bytes
// and the rows decoded from them sit in function-local statics, each built on first use; the rows
// are made from the bytes, so the parse, decode and search timings work on the same data. The
// title timings stand apart and generate their own text. The ratios at the end pair each measured
// path with a plainer one, or a large input with a small one.
const char* const words[] = {"refactor", "the", "session", "rail", "and", "fix", "flaky", "tests", "for",
                             "deploy",   "pipeline", "add", "dark", "mode", "to", "settings", "migrate", "store"};
const char* const clis[] = {"claude", "codex", "gemini", "opencode", "cursor"};
const char* const machines[] = {"server", "mac", "studio", "nas", "windows-box", "laptop"};

// Steps through the 18 words three at a time, so a phrase holds six different words before it
// repeats. Seed 1 with count 6 picks indexes 7, 10, 13, 16, 1, 4: "tests pipeline mode migrate the
// and". The seed must not be negative, or the index would be too, and 18 must follow the length of
// the word list.
QString phrase(int seed, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i) parts.append(QString::fromLatin1(words[(seed * 7 + i * 3) % 18]));
    return parts.join(QLatin1Char(' '));
}

// Each value is worked out from the row number alone, so two runs give the same bytes. Machines
// repeat every 6 rows and CLIs every 5, so all 30 pairs turn up within 30 rows.
QByteArray searchMakeAnswer(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        const QString machine = QString::fromLatin1(machines[i % 6]);
        const QString cli = QString::fromLatin1(clis[i % 5]);
        // The id and title carry the row number, which keeps them unique. The tags mix a bare
        // string with an object, so the decoder meets both forms. The day stays within 1 to 28:
        // row 100 gets day 17 and minute 40. Attached rows are always live too, since a multiple
        // of 8 is a multiple of 4.
        QJsonObject row{{"machine", machine},
                        {"machineName", machine.toUpper()},
                        {"cli", cli},
                        {"cliName", cli.toUpper()},
                        {"id", QStringLiteral("%1-session-%2").arg(cli).arg(i)},
                        {"title", phrase(i, 6) + QStringLiteral(" #%1").arg(i)},
                        {"live", i % 4 == 0},
                        {"resumable", true},
                        {"local", false},
                        {"attached", i % 8 == 0},
                        {"cwd", QStringLiteral("/home/owner/projects/%1/module-%2").arg(phrase(i, 1)).arg(i % 50)},
                        {"tags", QJsonArray{QString::fromLatin1(words[i % 18]), QJsonObject{{"name", "fleet"}}}},
                        {"created", 1765000000000.0 + i},
                        {"lastUsedAt", QStringLiteral("2025-12-%1T10:%2:00.000Z").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))}};
        // The optional keys come at different intervals, so rows vary in shape: 1,667 rows have a
        // type, 1,250 an activity (exactly the live ones), 500 workers and 200 a parent. All four
        // meet in every 300th row, starting with row 0.
        if (i % 3 == 0) row.insert("type", "Worker");
        if (i % 4 == 0) row.insert("activity", QJsonObject{{"state", "working"}, {"phrase", "Running tests"}});
        if (i % 10 == 0) row.insert("workers", QJsonObject{{"total", 3}, {"live", 1}, {"finished", 2}});
        if (i % 25 == 0) row.insert("parent", QJsonObject{{"cli", "claude"}, {"id", "p"}});
        rows.append(row);
    }
    // The answer holds an error for one machine next to rows from that same machine, so the
    // decoder has both to deal with.
    const QJsonObject answer{{"ok", true},
                             {"generatedAt", "2025-12-16T10:00:00Z"},
                             {"sessions", rows},
                             {"errors", QJsonObject{{"nas", "This machine is offline or still refreshing."}}}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

const QByteArray& searchAnswerBytes()
{
    static const QByteArray b = searchMakeAnswer(5000);
    return b;
}

// Decoded once and kept until the program ends, so the reference stays valid and the search
// timings pay nothing for decoding after the first call.
const QList<FleetSearchSession>& searchRows()
{
    static const QList<FleetSearchSession> r = FleetSessionSearchResponse::fromBytes(searchAnswerBytes()).sessions;
    return r;
}

void BM_BareParse5000(benchmark::State& state)
{
    searchAnswerBytes(); // built before timing
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(searchAnswerBytes());
        benchmark::DoNotOptimize(doc);
    }
}

void BM_DecodeSearchAnswer5000(benchmark::State& state)
{
    searchAnswerBytes(); // built before timing
    for (auto _ : state) {
        FleetSessionSearchResponse a = FleetSessionSearchResponse::fromBytes(searchAnswerBytes());
        benchmark::DoNotOptimize(a);
    }
    // One more decode after the loop, outside the timing. The counter shows how many rows came
    // through, so a decoder that drops rows can't pass for a fast one.
    state.counters["rows"] = double(FleetSessionSearchResponse::fromBytes(searchAnswerBytes()).sessions.size());
}

/// Typing a query letter by letter: one iteration is one keystroke, the
/// predicate over all 5,000 rows with the query typed so far.
void keystrokes(benchmark::State& state, const QString& typed, FleetSearchScope scope)
{
    // Fetched before the loop so that the first call's building and decoding stay out of the
    // timing.
    const QList<FleetSearchSession>& all = searchRows();
    qsizetype length = 0;
    qint64 matched = 0;
    for (auto _ : state) {
        // Runs from 1 to the full length and starts again: 15 letters give 1 to 15, then 1. The
        // typed text must not be empty, or this divides by zero.
        length = length % typed.size() + 1;
        const QString query = typed.left(length).trimmed(); // one trim per keystroke
        int count = 0;
        // The predicate takes a query that is already trimmed. Trimming here instead would repeat
        // that work for each of the 5,000 rows.
        for (const FleetSearchSession& row : all) count += row.matchesTrimmed(query, scope) ? 1 : 0;
        matched += count;
        benchmark::DoNotOptimize(count);
    }
    state.counters["rows"] = double(all.size());
    // The total is divided by the iterations. Short prefixes weigh a little more when the run
    // stops partway through the text.
    state.counters["matched/keystroke"] = benchmark::Counter(double(matched), benchmark::Counter::kAvgIterations);
}

void BM_SearchKeystroke5000(benchmark::State& state)
{
    keystrokes(state, QStringLiteral("Deploy pipeline"), FleetSearchScope::all);
}

// A query no row holds: every field of every row is searched.
void BM_SearchKeystrokeMiss5000(benchmark::State& state)
{
    // No generated value contains a "q", so the very first letter already misses, as does each
    // longer prefix.
    keystrokes(state, QStringLiteral("qxzwvk-nothing"), FleetSearchScope::notLive);
}

// Baseline: a case-insensitive search of the titles alone.
void BM_TitleContainsBaseline5000(benchmark::State& state)
{
    const QList<FleetSearchSession>& all = searchRows();
    // The same text as the miss search, so both sides of the ratio go through the same query
    // lengths. It has no spaces, so leaving out the trim changes nothing.
    const QString typed = QStringLiteral("qxzwvk-nothing");
    qsizetype length = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        const QString query = typed.left(length);
        int count = 0;
        for (const FleetSearchSession& row : all) count += row.title.contains(query, Qt::CaseInsensitive) ? 1 : 0;
        benchmark::DoNotOptimize(count);
    }
}

// Adds whole words until the text is long enough, then cuts it to the exact length, perhaps inside
// a word. The words are plain ASCII, so characters and bytes agree. A line break follows the first
// word and then every eleventh.
QString prose(qsizetype bytes)
{
    QString text;
    int i = 0;
    while (text.size() < bytes) {
        text += QString::fromLatin1(words[i % 18]) + QLatin1Char(i % 11 ? ' ' : '\n');
        ++i;
    }
    return text.left(bytes);
}

// The title is built by the caller, before the loop, so only the cleaning is timed.
void safeTitle(benchmark::State& state, const QString& title)
{
    for (auto _ : state) {
        QString shown = SafeTitle::text(title, QStringLiteral("fallback"));
        benchmark::DoNotOptimize(shown);
    }
}

void BM_SafeTitle10K(benchmark::State& state) { safeTitle(state, prose(10 * 1024)); }
void BM_SafeTitle100K(benchmark::State& state) { safeTitle(state, prose(100 * 1024)); }
// Inputs shaped to make unbounded patterns quadratic ("a:a:a:…", a long run
// of letters without a digit).
void BM_SafeTitleColons10K(benchmark::State& state) { safeTitle(state, QStringLiteral("a:").repeated(5 * 1024)); }
// Two characters repeated 50 x 1,024 times: the same 102,400 characters as the other 100K inputs.
void BM_SafeTitleColons100K(benchmark::State& state) { safeTitle(state, QStringLiteral("a:").repeated(50 * 1024)); }
void BM_SafeTitleRun10K(benchmark::State& state) { safeTitle(state, QString(QLatin1Char('z')).repeated(10 * 1024)); }
void BM_SafeTitleRun100K(benchmark::State& state) { safeTitle(state, QString(QLatin1Char('z')).repeated(100 * 1024)); }

BENCHMARK(BM_BareParse5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSearchAnswer5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleContainsBaseline5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeMiss5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeTitle10K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SafeTitle100K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SafeTitleColons10K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SafeTitleColons100K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SafeTitleRun10K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SafeTitleRun100K)->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_DecodeSearchAnswer5000, BM_BareParse5000);
TOLVANE_BENCH_RATIO(BM_SearchKeystrokeMiss5000, BM_TitleContainsBaseline5000);
// The larger input is ten times the smaller. Work that grows in step with length takes about 10
// times as long, quadratic work about 100 times.
TOLVANE_BENCH_RATIO(BM_SafeTitle100K, BM_SafeTitle10K);
TOLVANE_BENCH_RATIO(BM_SafeTitleColons100K, BM_SafeTitleColons10K);
TOLVANE_BENCH_RATIO(BM_SafeTitleRun100K, BM_SafeTitleRun10K);

} // namespace
