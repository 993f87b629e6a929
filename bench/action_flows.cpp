// The RUDEZ sheet's connect list of 2,000 Main sessions, one keystroke at a
// time, against the kit's filterable list over the same items and fields
// (BM_RudezConnectKeystroke / BM_FilterableListKeystroke; target ≤ 2 and
// under 8 ms a keystroke); and a main session with 500 workers expanded
// through the disclosure painter (one painter call, no widget per line)
// against painting 5 workers.
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/rail/SessionWorkersDisclosurePainter.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/views/rudez/SessionRudezSheet.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

using namespace tolvane;

namespace {

SessionRudezState connectState(int count)
{
    static const char* clis[] = {"claude", "codex", "gemini", "opencode"};
    static const char* machines[] = {"server", "workstation", "studio-mac", "build-box"};
    SessionRudezState state;
    state.ok = true;
    for (int i = 0; i < count; ++i) {
        SessionRudezSessionChoice c;
        c.machine = QString::fromLatin1(machines[i % 4]);
        c.cli = QString::fromLatin1(clis[(i / 4) % 4]);
        c.sessionID = QStringLiteral("s-%1-%2").arg(i).arg(i * 7919 % 10007);
        c.title = QStringLiteral("Fix the %1 of the %2 service, round %3")
                      .arg(i % 3 == 0 ? QStringLiteral("tests") : QStringLiteral("build"))
                      .arg(QString::fromLatin1(machines[(i / 3) % 4]))
                      .arg(i);
        state.sessions.append(c);
    }
    return state;
}

const QStringList& keystrokes()
{
    static const QStringList q = {QStringLiteral("f"), QStringLiteral("fi"), QStringLiteral("fix"), QStringLiteral("fix t"),
        QStringLiteral("fix tes"), QStringLiteral("fix tests"), QStringLiteral("w"), QStringLiteral("wo"),
        QStringLiteral("work"), QStringLiteral("workstation"), QStringLiteral("s-12"), QStringLiteral("codex"),
        QStringLiteral("round 19"), QStringLiteral("")};
    return q;
}

void BM_RudezConnectKeystroke(benchmark::State& state)
{
    const SessionRudezState answer = connectState(int(state.range(0)));
    SessionRudezSheet::Service service;
    service.load = [answer]() -> QCoro::Task<SessionRudezState> { co_return answer; };
    service.apply = [answer](SessionRudezChange) -> QCoro::Task<SessionRudezState> { co_return answer; };
    SessionTagIdentity identity;
    identity.cli = QStringLiteral("claude");
    identity.id = QStringLiteral("bench");
    SessionRudezSheet sheet(QStringLiteral("Bench"), identity, service, nullptr, SessionRudezSheet::Mode::connect);
    sheet.resize(440, 640);
    sheet.show();
    for (int i = 0; i < 50 && !sheet.connectList(); ++i) QCoreApplication::processEvents();
    auto* list = dynamic_cast<FilterableListContainerBase*>(sheet.connectList());
    if (!list) {
        state.SkipWithError("the connect list did not appear");
        return;
    }
    qsizetype i = 0;
    for (auto _ : state) {
        list->setQuery(keystrokes().at(i++ % keystrokes().size()));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RudezConnectKeystroke)->Arg(2000)->Unit(benchmark::kMillisecond);

struct BenchChoice {
    QString id;
    SessionRudezSessionChoice choice;
};

void BM_FilterableListKeystroke(benchmark::State& state)
{
    FilterableListContainer<BenchChoice>::Options o;
    for (const SessionRudezSessionChoice& c : connectState(int(state.range(0))).sessions) o.items.append({c.id(), c});
    o.fields = [](const BenchChoice& item) {
        return QStringList{item.choice.displayTitle(), CLIKind(item.choice.cli).displayName(), item.choice.machine,
                           item.choice.sessionID};
    };
    o.recorder = FilterableRecorder();
    o.onPick = [](const BenchChoice&) {};
    o.row = [](const BenchChoice& item, bool) {
        FilterableRowContent row;
        row.title = item.choice.displayTitle();
        row.subtitle = CLIKind(item.choice.cli).displayName();
        row.minHeight = 36;
        return row;
    };
    FilterableListContainer<BenchChoice> list(std::move(o));
    list.resize(400, 300);
    list.show();
    QCoreApplication::processEvents();
    qsizetype i = 0;
    for (auto _ : state) {
        list.setQuery(keystrokes().at(i++ % keystrokes().size()));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FilterableListKeystroke)->Arg(2000)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_RudezConnectKeystroke/2000, BM_FilterableListKeystroke/2000);

void workersPaint(benchmark::State& state)
{
    SessionWorkersDisclosurePainter::Input input;
    input.state.expanded = true;
    input.counts.total = state.range(0);
    for (int i = 0; i < state.range(0); ++i)
        input.state.workers.append(SessionWorker{QStringLiteral("server"), QStringLiteral("codex"),
                                                 QStringLiteral("worker-%1-of-the-release-train").arg(i), SessionType::worker,
                                                 std::nullopt});
    const int height = int(SessionWorkersDisclosurePainter::height(input)) + 2;
    QImage image(360, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        SessionWorkersDisclosurePainter::paint(painter, input, QRectF(0, 0, 360, height));
    }
    state.counters["widgets"] = 0;
}

void BM_Workers500Expand(benchmark::State& state) { workersPaint(state); }
BENCHMARK(BM_Workers500Expand)->Arg(500)->Unit(benchmark::kMillisecond);
void BM_Workers5Expand(benchmark::State& state) { workersPaint(state); }
BENCHMARK(BM_Workers5Expand)->Arg(5)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_Workers500Expand/500, BM_Workers5Expand/5);

} // namespace
