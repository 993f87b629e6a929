// Switching tabs in the main window's detail area: back and forth between two
// tabs with 20 tabs open against the same with 2 open (goal ≤ 1.5: hidden
// tabs cost nothing per switch). Each switch shows the other tab and paints
// the area into an offscreen image. The counters `hidden_paints` and
// `rebuilds` count paints of surfaces that were not in front and surfaces
// built after the tabs were opened; both must stay 0. Timed by the main
// thread's processor time (on a shared machine wall time mostly measures the
// other work).
#include "TolvaneMac/window/SessionDetailArea.h"
#include "TolvaneMac/window/TabSurfaceContext.h"

#include "support/Ratios.h"
#include "support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

using namespace tolvane;

namespace {

/// A surface about as busy as a conversation: a header and a 300-row list.
class BenchSurface : public QWidget {
public:
    BenchSurface(int index, int* paints, const int* front)
        : m_index(index), m_paints(paints), m_front(front)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Session %1").arg(index), this));
        QStringList rows;
        for (int i = 0; i < 300; ++i) rows.append(QStringLiteral("row %1 of session %2: some transcript text").arg(i).arg(index));
        auto* list = new QListView(this);
        list->setModel(new QStringListModel(rows, list));
        layout->addWidget(list, 1);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_index != *m_front) ++*m_paints;
        QWidget::paintEvent(event);
    }

private:
    int m_index;
    int* m_paints;
    const int* m_front;
};

SelectedTerminal tabOf(int i)
{
    return SelectedTerminal::viewOnly(SessionAccessTarget{MachineID("server"), CLIKind("claude"), QStringLiteral("s-%1").arg(i), "T"});
}

void switchTabs(benchmark::State& state, int open)
{
    int hiddenPaints = 0;
    int front = 0;
    SessionDetailArea area([&](const SelectedTerminal& tab, TabSurfaceContext*) -> QWidget* {
        return new BenchSurface(tab.id().section('-', -1).toInt(), &hiddenPaints, &front);
    });
    area.resize(900, 700);
    QList<SelectedTerminal> tabs;
    for (int i = 0; i < open; ++i) tabs.append(tabOf(i));
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < open; ++i) {
        front = i;
        area.show(tabs, tabs[i]);
        area.render(&image);
    }
    const int built = area.buildCount();
    hiddenPaints = 0;
    int k = 0;
    for (auto _ : state) {
        const qint64 start = bench::threadCpuNs();
        front = k;
        area.show(tabs, tabs[k]);
        area.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        k = 1 - k;
        state.SetIterationTime(double(bench::threadCpuNs() - start) / 1e9);
    }
    state.counters["hidden_paints"] = hiddenPaints;
    state.counters["rebuilds"] = area.buildCount() - built;
    if (hiddenPaints != 0 || area.buildCount() != built) state.SkipWithError("hidden surfaces repainted or were rebuilt");
}

void BM_Switch20Open(benchmark::State& state) { switchTabs(state, 20); }
BENCHMARK(BM_Switch20Open)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Switch2Open(benchmark::State& state) { switchTabs(state, 2); }
BENCHMARK(BM_Switch2Open)->UseManualTime()->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_Switch20Open, BM_Switch2Open);

} // namespace
