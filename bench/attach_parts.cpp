// The "+" panel per keystroke: the panel takes the query (its tiles, the
// Skills row, the highlight and the tile placement) and the skills list is
// filtered by the same query (2,000 skills), against the filterable list's
// bare match over the same 2,004 items; and one level-meter update, with the
// repainted area per update as a counter.
#include "TolvaneKit/components/filterable/FilterableSearch.h"
#include "TolvaneKit/models/cli/CLICommand.h"
#include "TolvaneKit/models/composer/AttachmentSourceEntry.h"
#include "TolvaneKit/views/composer/ComposerPlusMenu.h"
#include "TolvaneKit/views/dictation/MicLevelMeter.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtGui/QPaintEvent>
#include <QtWidgets/QApplication>

#include <memory>

using namespace tolvane;

namespace {

const QList<CLICommand>& skills()
{
    static const QList<CLICommand> list = [] {
        static const char* verbs[] = {"review", "deploy", "write", "refactor", "explain", "test", "profile", "document"};
        static const char* nouns[] = {"pull-request", "migration", "changelog", "api", "schema", "release", "docs", "benchmarks"};
        QList<CLICommand> out;
        for (int i = 0; i < 2000; ++i) {
            CLICommand c;
            c.name = QStringLiteral("/%1-%2-%3").arg(QString::fromLatin1(verbs[i % 8]), QString::fromLatin1(nouns[(i / 8) % 8])).arg(i);
            c.description = QStringLiteral("Skill %1: %2 the %3").arg(i).arg(QString::fromLatin1(verbs[i % 8]), QString::fromLatin1(nouns[(i / 8) % 8]));
            c.source = QStringLiteral("skill");
            out.append(c);
        }
        return out;
    }();
    return list;
}

QStringList skillFields(const CLICommand& c) { return {c.name, c.description.value_or(QString())}; }

const QStringList& attachKeystrokes()
{
    static const QStringList q = {QStringLiteral("p"), QStringLiteral("ph"), QStringLiteral("pho"), QStringLiteral("photo"),
        QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("cam"), QStringLiteral("s"), QStringLiteral("sl"),
        QStringLiteral("slash"), QStringLiteral("rev"), QStringLiteral("review pull"), QStringLiteral("deploy rel"),
        QStringLiteral("file"), QStringLiteral("cloud")};
    return q;
}

/// The composer's panel as the "+" builds it: Photos, Files and Camera as
/// tiles with their search words, and the Skills row.
ComposerPlusMenu* makeAttachPanel()
{
    ComposerPlusMenu::Options o;
    o.prompt = QStringLiteral("Filter add menu");
    for (const AttachmentSourceEntry& e : AttachmentSourceEntries::entries(false, true, false)) {
        if (AttachmentSourceEntry::isPrimary(e.kind))
            o.tiles.append(ComposerPlusTile{e.id, e.title, ComposerPlusIcon::system(QStringLiteral("folder.fill")), [] {}, e.searchFields});
        else if (e.kind == AttachmentSourceEntry::Kind::skills) {
            o.onPickSkills = [] {};
            o.skillsSearchFields = e.searchFields;
        }
    }
    o.recorder = FilterableRecorder([](const FilterableFilterEvent&) {});
    return new ComposerPlusMenu(std::move(o));
}

/// One keystroke as the panel handles it, and the skills the same query keeps.
void BM_AttachMenuKeystroke(benchmark::State& state)
{
    std::unique_ptr<ComposerPlusMenu> panel(makeAttachPanel());
    panel->resize(panel->sizeHint());
    qsizetype i = 0;
    for (auto _ : state) {
        const QString query = attachKeystrokes().at(i++ % attachKeystrokes().size());
        panel->setQuery(query);
        const QList<CLICommand> kept = FilterableSearch::filter(skills(), query, skillFields);
        benchmark::DoNotOptimize(panel->visibleTiles().size() + kept.size());
    }
}
BENCHMARK(BM_AttachMenuKeystroke)->Unit(benchmark::kMillisecond);

/// The filterable list's bare match over the same items as one list.
void BM_BareFilterableMatch(benchmark::State& state)
{
    struct Item {
        QStringList fields;
    };
    QList<Item> items;
    for (const AttachmentSourceEntry& e : AttachmentSourceEntries::entries(false, true, false)) items.append({e.searchFields});
    // 3 tiles + the Skills row + 2,000 skills.
    for (const CLICommand& c : skills()) items.append({skillFields(c)});
    qsizetype i = 0;
    for (auto _ : state) {
        const QList<Item> kept = FilterableSearch::filter(items, attachKeystrokes().at(i++ % attachKeystrokes().size()),
                                                          [](const Item& it) { return it.fields; });
        benchmark::DoNotOptimize(kept.size());
    }
}
BENCHMARK(BM_BareFilterableMatch)->Unit(benchmark::kMillisecond);

TOLVANE_BENCH_RATIO(BM_AttachMenuKeystroke, BM_BareFilterableMatch);

/// Collects the area of the paint events a widget gets.
class AttachPaintArea final : public QObject {
public:
    qint64 area = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) area += qint64(r.width()) * r.height();
        }
        return false;
    }
};

/// One level update of a recording meter in a 400 × 60 composer row, painted.
void BM_MeterUpdate(benchmark::State& state)
{
    QWidget row;
    row.resize(400, 60);
    auto* meter = new MicLevelMeter(&row);
    meter->move(300, 17);
    meter->setRecording(true);
    row.show();
    QCoreApplication::processEvents();
    AttachPaintArea painted;
    AttachPaintArea beneath;
    row.installEventFilter(&beneath);
    meter->installEventFilter(&painted);
    qint64 updates = 0;
    for (auto _ : state) {
        meter->setLevel((updates++ % 10) / 10.0 + 0.05);
        meter->repaint();
    }
    // The meter's own paint, and the row's paint of the same rectangle under
    // the meter's transparent corners.
    state.counters["painted_px_per_update"] = updates ? double(painted.area) / double(updates) : 0;
    state.counters["row_px_per_update"] = updates ? double(beneath.area) / double(updates) : 0;
    state.counters["meter_px"] = double(MicLevelMeter::meterWidth * MicLevelMeter::meterHeight);
}
BENCHMARK(BM_MeterUpdate)->Unit(benchmark::kMicrosecond);

/// The same row repainted whole, for scale.
void BM_RowRepaint(benchmark::State& state)
{
    QWidget row;
    row.resize(400, 60);
    auto* meter = new MicLevelMeter(&row);
    meter->move(300, 17);
    meter->setRecording(true);
    row.show();
    QCoreApplication::processEvents();
    for (auto _ : state) row.repaint();
}
BENCHMARK(BM_RowRepaint)->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_MeterUpdate, BM_RowRepaint);

} // namespace
