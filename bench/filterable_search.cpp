// Filtering per keystroke with the fuzzy search, against a plain
// case-insensitive substring filter of the same items, at 5,000 and 20,000
// options of four fields; and a list container of 10,000 rows that opens and
// filters while painting only its visible rows.
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/filterable/FilterableRowsView.h"
#include "TolvaneKit/components/filterable/FilterableSearch.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

using namespace tolvane;

namespace {

struct Option {
    QString id;
    QString name;
    QString provider;
    QString alias;
};

// Both filters get their fields from here, so each pays the same for building the list of four
// strings.
QStringList fieldsOf(const Option& o) { return {o.id, o.name, o.provider, o.alias}; }

// The vendor changes with every option and the family after every eight, so all 80 pairs occur
// before one repeats. Option 100 is vendor 100 % 8 = 4 and family 12 % 10 = 2: id
// `mistralai/gemini-2.5-pro-v100`, alias `gemini-2.5-pro-3`, since 100 % 97 is 3. The index keeps
// ids unique, while aliases can repeat.
QList<Option> makeOptions(int count)
{
    static const char* vendors[] = {"anthropic", "openai", "google", "meta-llama", "mistralai", "qwen", "deepseek", "x-ai"};
    static const char* families[] = {"claude-sonnet", "gpt-4o", "gemini-2.5-pro", "llama-3.3", "mistral-large", "qwen3-coder",
        "deepseek-r1", "grok-4", "claude-opus", "o4-mini"};
    QList<Option> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString vendor = QString::fromLatin1(vendors[i % 8]);
        const QString family = QString::fromLatin1(families[(i / 8) % 10]);
        const QString id = QStringLiteral("%1/%2-v%3").arg(vendor, family).arg(i);
        const QString name = QStringLiteral("%1: %2 (build %3)").arg(vendor.toUpper(), family).arg(i);
        out.append({id, name, vendor, QStringLiteral("%1-%2").arg(family).arg(i % 97)});
    }
    return out;
}

// Built once for each count, on the first call, which the benchmarks make before their loop. The
// reference points into the hash, and adding another count may move its entries, so don't hold it
// across a call with a new count.
const QList<Option>& options(int count)
{
    static QHash<int, QList<Option>> cache;
    auto it = cache.find(count);
    if (it == cache.end()) it = cache.insert(count, makeOptions(count));
    return *it;
}

// What the owner types, one keystroke after another.
const QStringList& filterableKeystrokes()
{
    static const QStringList q = {QStringLiteral("c"), QStringLiteral("cl"), QStringLiteral("cla"), QStringLiteral("clau"),
        QStringLiteral("claude"), QStringLiteral("claude s"), QStringLiteral("claude son"), QStringLiteral("claude sonet"),
        QStringLiteral("g"), QStringLiteral("gp"), QStringLiteral("gpt4"), QStringLiteral("gpt4o"), QStringLiteral("gpt-4o mini"),
        QStringLiteral("anthropic/opus"), QStringLiteral("qwen3 coder 12")};
    return q;
}

void BM_FuzzyFilterKeystroke(benchmark::State& state)
{
    const QList<Option>& items = options(int(state.range(0)));
    qsizetype i = 0;
    for (auto _ : state) {
        // Goes through the 15 queries in order, so the result is an average over them. A run of 20
        // passes counts the five from `c` to `claude` twice; the substring filter uses the same
        // order.
        const QList<Option> found = FilterableSearch::filter(items, filterableKeystrokes().at(i++ % filterableKeystrokes().size()), fieldsOf);
        benchmark::DoNotOptimize(found.size());
    }
    // Counts every option looked at and not just the ones found, which gives a rate that can be
    // compared between the two sizes.
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(BM_FuzzyFilterKeystroke)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SubstringFilterKeystroke(benchmark::State& state)
{
    const QList<Option>& items = options(int(state.range(0)));
    qsizetype i = 0;
    for (auto _ : state) {
        const QString q = filterableKeystrokes().at(i++ % filterableKeystrokes().size());
        QList<Option> found;
        for (const Option& o : items) {
            for (const QString& f : fieldsOf(o)) {
                // The query has to appear as typed. `claude sonet` is in no field, as the options
                // say `claude-sonnet`, so such a query reads all four fields of every option.
                if (f.contains(q, Qt::CaseInsensitive)) {
                    found.append(o);
                    // The first matching field is enough; going on would add the same option
                    // twice.
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found.size());
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(BM_SubstringFilterKeystroke)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The number behind the slash is the Arg() value, which the library appends to the name, so each
// pair compares equal sizes.
TOLVANE_BENCH_RATIO(BM_FuzzyFilterKeystroke/5000, BM_SubstringFilterKeystroke/5000);
TOLVANE_BENCH_RATIO(BM_FuzzyFilterKeystroke/20000, BM_SubstringFilterKeystroke/20000);

struct FilterableBenchRow {
    QString id;
    QString title;
    QString subtitle;
};

QList<FilterableBenchRow> listRows(int count)
{
    QList<FilterableBenchRow> rows;
    for (const Option& o : options(count)) rows.append({o.id, o.name, o.provider});
    return rows;
}

// Picking does nothing and the row content is plain text, so the time measured is the container's
// own. The rows are taken by value and moved in.
FilterableListContainer<FilterableBenchRow>::Options listOptions(QList<FilterableBenchRow> rows)
{
    FilterableListContainer<FilterableBenchRow>::Options o;
    o.items = std::move(rows);
    o.fields = [](const FilterableBenchRow& r) { return QStringList{r.title, r.subtitle, r.id}; };
    o.prompt = QStringLiteral("Search");
    o.emptyMessage = QStringLiteral("No matches");
    o.onPick = [](const FilterableBenchRow&) {};
    o.recorder = FilterableRecorder();
    o.row = [](const FilterableBenchRow& r, bool) {
        FilterableRowContent c;
        c.title = r.title;
        c.subtitle = r.subtitle;
        return c;
    };
    return o;
}

qsizetype rowWidgets(const FilterableListContainer<FilterableBenchRow>& list)
{
    // Widgets given to deleteLater() stay children until their delete event is delivered, and
    // processEvents() does not deliver it here. Sending it first keeps the previous rows out of
    // the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The search is recursive, so it counts every widget below the viewport, including those
    // nested in a row.
    return list.body()->view()->viewport()->findChildren<QWidget*>().size();
}

// Opens a list of N rows on screen: sections, row layout, first paint.
void BM_ListOpen(benchmark::State& state)
{
    const QList<FilterableBenchRow> rows = listRows(int(state.range(0)));
    qsizetype widgets = 0;
    for (auto _ : state) {
        FilterableListContainer<FilterableBenchRow> list(listOptions(rows));
        list.resize(420, 460);
        list.show();
        // Showing only posts the layout and paint events; this runs them within the measured time.
        QCoreApplication::processEvents();
        // Keeps the highest count of all passes, so a single pass that made widgets for rows out
        // of view would show in the counter.
        widgets = std::max(widgets, rowWidgets(list));
        benchmark::DoNotOptimize(list.visibleItemCount());
    }
    state.counters["row_widgets"] = double(widgets);
}
BENCHMARK(BM_ListOpen)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

// One keystroke in an open list of N rows: filter, rebuild the rows, lay them
// out and paint the visible ones.
void BM_ListFilterKeystroke(benchmark::State& state)
{
    // Opened once before the loop, so the passes measure the change of query and not the opening.
    FilterableListContainer<FilterableBenchRow> list(listOptions(listRows(int(state.range(0)))));
    list.resize(420, 460);
    list.show();
    QCoreApplication::processEvents();
    qsizetype i = 0;
    qsizetype widgets = 0;
    for (auto _ : state) {
        list.setQuery(filterableKeystrokes().at(i++ % filterableKeystrokes().size()));
        QCoreApplication::processEvents();
        widgets = std::max(widgets, rowWidgets(list));
    }
    state.counters["row_widgets"] = double(widgets);
}
// 30 passes go through the 15 queries exactly twice, so each weighs the same in the average.
BENCHMARK(BM_ListFilterKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
