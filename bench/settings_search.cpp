// One keystroke of settings search over the built-in catalog plus a live
// catalog of 2,000 settings (the store's match, the panel's grouping and
// its list model's update), against a bare case-insensitive contains over
// the same label, help, value and keyword texts; and opening the Settings
// window to its first painted frame against a bare window of one label.
#include "TolvaneKit/models/settings/SettingsV2Search.h"
#include "TolvaneKit/views/settings/SettingsV2SearchModel.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <chrono>

using namespace tolvane;

namespace {

/// The built-in catalog followed by 10 sections x 20 tabs x 10 settings.
const SettingsV2Catalog& settingsBenchCatalog()
{
    // Built by the first caller and then shared, so both search timings walk the same settings.
    static const SettingsV2Catalog catalog = [] {
        SettingsV2Catalog c = SettingsV2Catalog::fixture();
        static const char* words[] = {"budget", "machine", "restart", "notice", "model", "review", "cleanup", "terminal"};
        for (int s = 0; s < 10; ++s) {
            SettingsV2Section section{QStringLiteral("live-%1").arg(s), QStringLiteral("Live section %1").arg(s),
                                      QStringLiteral("Settings the server adds"), {}};
            for (int t = 0; t < 20; ++t) {
                SettingsV2Tab tab{QStringLiteral("tab-%1").arg(t), QStringLiteral("Tab %1").arg(t), {}};
                for (int i = 0; i < 10; ++i) {
                    // A running number from 0 to 1999 that is different for each setting. Section
                    // 1, tab 2, item 3 gives (20 + 2) x 10 + 3 = 223, which leads to the word
                    // "terminal", machine 1 in the help text and the keyword "k21".
                    const int n = (s * 20 + t) * 10 + i;
                    const QString word = QString::fromLatin1(words[n % 8]);
                    SettingsV2Setting setting;
                    setting.id = QStringLiteral("live.%1.%2.%3").arg(s).arg(t).arg(i);
                    setting.label = QStringLiteral("Live %1 setting %2").arg(word).arg(n);
                    setting.help = QStringLiteral("Choose how the %1 of this fleet behaves on machine %2.").arg(word).arg(n % 37);
                    setting.keywords = {word, QStringLiteral("fleet"), QStringLiteral("k%1").arg(n % 101)};
                    setting.control = QStringLiteral("switch");
                    // The same as the id, so the value stored under the id on the next line can be
                    // found by either key.
                    setting.valueKey = setting.id;
                    // Gives 667 of the added settings a value. The minutes are multiples of 3
                    // below 60, so the query "every 5" finds those with 51, 54 and 57.
                    if (n % 3 == 0) c.values.insert(setting.id, QStringLiteral("Every %1 minutes").arg(n % 60));
                    // The lists take a copy, so a setting, tab or section has to be complete
                    // before it is appended.
                    tab.settings.append(setting);
                }
                section.tabs.append(tab);
            }
            c.sections.append(section);
        }
        return c;
    }();
    return catalog;
}

// Two words typed letter by letter, then queries aimed at other texts: "k42" meets a keyword of 20
// added settings, "every 5" the values, and "machine 3" the help texts for machines 3 and 30 to
// 36.
const QStringList& settingsBenchKeystrokes()
{
    static const QStringList q = {QStringLiteral("b"), QStringLiteral("bu"), QStringLiteral("bud"), QStringLiteral("budg"),
                                  QStringLiteral("budget"), QStringLiteral("r"), QStringLiteral("re"), QStringLiteral("res"),
                                  QStringLiteral("rest"), QStringLiteral("restart"), QStringLiteral("telegram"), QStringLiteral("k42"),
                                  QStringLiteral("every 5"), QStringLiteral("machine 3")};
    return q;
}

void BM_SettingsSearchKeystroke(benchmark::State& state)
{
    const SettingsV2Catalog& catalog = settingsBenchCatalog();
    // One model serves the whole run, so each update replaces the results of the query before, as
    // it would during typing.
    SettingsV2SearchModel model;
    qsizetype i = 0;
    qint64 matches = 0;
    for (auto _ : state) {
        const QString query = settingsBenchKeystrokes().at(i++ % settingsBenchKeystrokes().size());
        const QList<SettingsV2SearchResult> flat = SettingsV2Search::search(catalog, query);
        // The grouping is made from the same flat list that is passed beside it, so the two
        // describe one set of matches.
        model.setResults(SettingsV2Search::group(catalog, flat), flat, query);
        matches += flat.size();
        benchmark::DoNotOptimize(model.rowCount());
    }
    // The lower limit of 1 keeps the division defined. The average covers 14 queries in turn, so
    // it shifts slightly if the run ends mid-cycle.
    state.counters["matches_per_key"] = benchmark::Counter(double(matches) / double(std::max<qint64>(1, state.iterations())));
}
BENCHMARK(BM_SettingsSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_BareContainsKeystroke(benchmark::State& state)
{
    const SettingsV2Catalog& catalog = settingsBenchCatalog();
    qsizetype i = 0;
    qint64 matches = 0;
    for (auto _ : state) {
        // The same trimmed, lower-cased query the store searches for.
        const QString query = settingsBenchKeystrokes().at(i++ % settingsBenchKeystrokes().size()).trimmed().toLower();
        qint64 found = 0;
        for (const SettingsV2Section& section : catalog.sections)
            for (const SettingsV2Tab& tab : section.tabs)
                for (const SettingsV2Setting& s : tab.settings) {
                    // A setting without a stored value gives an empty text, which can't contain
                    // the query.
                    bool hit = s.label.contains(query, Qt::CaseInsensitive) || s.help.contains(query, Qt::CaseInsensitive) ||
                               catalog.values.value(s.id).contains(query, Qt::CaseInsensitive);
                    // Keywords are tried only until something hits, and a setting counts once
                    // however many of its texts match.
                    for (qsizetype k = 0; !hit && k < s.keywords.size(); ++k) hit = s.keywords[k].contains(query, Qt::CaseInsensitive);
                    found += hit;
                }
        matches += found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches_per_key"] = benchmark::Counter(double(matches) / double(std::max<qint64>(1, state.iterations())));
}
BENCHMARK(BM_BareContainsKeystroke)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_SettingsSearchKeystroke, BM_BareContainsKeystroke);

void BM_OpenSettingsWindow(benchmark::State& state)
{
    // Made before the loop, so they outlive each window that is given them and their construction
    // isn't timed.
    FleetOps ops;
    DesktopUpdateStore update;
    int painted = 0;
    for (auto _ : state) {
        SettingsWindow window(ops, update, nullptr, {});
        window.show();
        const QPixmap frame = window.grab(); // the first frame, painted
        // Adds 1 for each frame that isn't null; the counter is 1 when every window gave a frame.
        painted += !frame.isNull();
        benchmark::DoNotOptimize(frame.cacheKey());
        // Hiding the window and handling leftover events are kept out of the timing. The window is
        // destroyed at the end of the iteration, after timing resumes, so closing costs count here
        // and in the bare window alike.
        state.PauseTiming();
        window.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["painted"] = benchmark::Counter(double(painted) / double(std::max<qint64>(1, state.iterations())));
}
// A fixed count, so the library doesn't choose its own number of window openings; the bare window
// uses the same 20.
BENCHMARK(BM_OpenSettingsWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenBareWindow(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The label becomes a child of the window through the layout, and both are freed with it.
        layout->addWidget(new QLabel(QStringLiteral("Settings")));
        window.resize(900, 700);
        window.show();
        const QPixmap frame = window.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        window.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBareWindow)->Unit(benchmark::kMillisecond)->Iterations(20);
TOLVANE_BENCH_RATIO(BM_OpenSettingsWindow, BM_OpenBareWindow);

} // namespace
