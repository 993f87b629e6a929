// The composer's connectors sheet: one keystroke in "Filter connectors" over
// the 3 Google rows and 500 MCP servers (the sheet's sections, the list's
// rows model and the Google row widgets placed over their rows), against the
// filterable list's bare match over the same 503 rows; and opening a
// connector with 2,000 tools up to its first painted frame (the details page
// pushed, shown and painted with the sheet), against a bare QListView over
// 2,000 strings shown and painted the same way. The sheet's store is loaded
// once from homesim routes on 127.0.0.1 before timing.
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/filterable/FilterableSearch.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/connectors/ConnectorsStore.h"
#include "TolvaneKit/views/connectors/ConnectorToolModel.h"
#include "TolvaneKit/views/connectors/ConnectorToolsDetailView.h"
#include "TolvaneKit/views/connectors/ConnectorsSheet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/ConnectionsDemo.h"
#include "homesim/demo/ConnectorsDemo.h"
#include "tests/support/CookieAuth.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QStringListModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <memory>

using namespace tolvane;

namespace {

constexpr int kConnectorsServers = 500;
constexpr int kConnectorsTools = 2000;

QJsonArray connectorsBenchTools(int count, const QString& prefix)
{
    QJsonArray tools;
    for (int i = 0; i < count; ++i)
        tools.append(QJsonObject{{"name", QStringLiteral("%1_tool_%2").arg(prefix).arg(i)},
                                 {"title", QStringLiteral("Tool %1 of %2").arg(i).arg(prefix)},
                                 {"description", i % 3 ? QStringLiteral("Reads record %1 of the %2 service.").arg(i).arg(prefix) : QString()}});
    return tools;
}

/// The 500 servers, one of them ("big") with 2,000 tools in its entry.
QJsonObject connectorsBenchServers()
{
    static const char* words[] = {"tracker", "files", "wiki", "billing", "metrics", "deploy", "search", "calendar"};
    QJsonArray servers;
    for (int i = 0; i < kConnectorsServers; ++i) {
        const QString word = QString::fromLatin1(words[i % 8]);
        const bool big = i == 7;
        servers.append(QJsonObject{{"id", big ? QStringLiteral("big") : QStringLiteral("%1-%2").arg(word).arg(i)},
                                   {"label", big ? QStringLiteral("Big catalogue") : QStringLiteral("%1 server %2").arg(word).arg(i)},
                                   {"enabled", i % 5 != 0},
                                   {"tools", connectorsBenchTools(big ? kConnectorsTools : 1 + i % 4, word)}});
    }
    return QJsonObject{{"ok", true}, {"servers", servers}};
}

const QStringList& connectorsKeystrokes()
{
    static const QStringList q = {QStringLiteral("g"), QStringLiteral("gm"), QStringLiteral("gma"), QStringLiteral("t"),
        QStringLiteral("tr"), QStringLiteral("tra"), QStringLiteral("track"), QStringLiteral("w"), QStringLiteral("wiki 1"),
        QStringLiteral("drive"), QStringLiteral("server 4"), QStringLiteral("bill"), QStringLiteral("cal"), QStringLiteral("owner@")};
    return q;
}

/// A stand-in server with the demo connections and the 500 servers, and a
/// sheet whose store loaded them.
struct ConnectorsBench {
    homesim::HomeServer server;
    URLSession session;
    std::unique_ptr<ConnectorsSheet> sheet;
    bool ready = false;

    ConnectorsBench()
    {
        if (!server.listen()) return;
        const homesim::DemoSignedIn open = [](homesim::HomeServer::Handler h) { return h; };
        homesim::installConnectionsDemo(server, open);
        homesim::installConnectorsDemo(server, open);
        server.script("GET", QStringLiteral("/api/home/mcp/servers"), homesim::SimResponse::json(connectorsBenchServers()), -1);
        APIClient client(server.baseUrl(), std::make_shared<test::CookieAuth>(), &session, nullptr, false);
        ConnectorsSheet::Services services;
        services.recorder = FilterableRecorder();
        sheet = std::make_unique<ConnectorsSheet>(client, services);
        sheet->resize(580, 720);
        sheet->show();
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 30'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const ConnectorsStore& store = sheet->store();
            if (store.loaded() && !store.loading() && !store.loadingGoogleTools()
                && sheet->list()->items().size() == 3 + kConnectorsServers)
                break;
        }
        QCoreApplication::processEvents();
        ready = sheet->list()->items().size() == 3 + kConnectorsServers;
    }
};

ConnectorsBench& connectorsBench()
{
    static ConnectorsBench bench;
    return bench;
}

void BM_ConnectorsKeystroke(benchmark::State& state)
{
    ConnectorsBench& bench = connectorsBench();
    if (!bench.ready) {
        state.SkipWithError("the sheet did not load");
        return;
    }
    qsizetype i = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        bench.sheet->list()->setQuery(connectorsKeystrokes().at(i++ % connectorsKeystrokes().size()));
        shown += bench.sheet->list()->flatItems().size();
        benchmark::DoNotOptimize(bench.sheet->googleRows().size());
    }
    bench.sheet->list()->setQuery(QString());
    state.counters["rows"] = double(bench.sheet->list()->items().size());
    state.counters["shown_per_keystroke"] = i ? double(shown) / double(i) : 0;
}
BENCHMARK(BM_ConnectorsKeystroke)->Unit(benchmark::kMillisecond);

/// The filterable list's bare match over the same rows as one list.
void BM_ConnectorsBareMatch(benchmark::State& state)
{
    ConnectorsBench& bench = connectorsBench();
    if (!bench.ready) {
        state.SkipWithError("the sheet did not load");
        return;
    }
    const QList<ConnectorItem> rows = bench.sheet->list()->items();
    qsizetype i = 0;
    for (auto _ : state) {
        // The sheet's own fields: the account too on Google rows, not on MCP rows.
        const QList<ConnectorItem> kept = FilterableSearch::filter(rows, connectorsKeystrokes().at(i++ % connectorsKeystrokes().size()),
                                                                   [](const ConnectorItem& item) {
                                                                       return item.kind == ConnectorItem::Kind::google ? ConnectorsSheet::googleFields(item)
                                                                                                                      : ConnectorsSheet::mcpFields(item);
                                                                   });
        benchmark::DoNotOptimize(kept.size());
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_ConnectorsBareMatch)->Unit(benchmark::kMillisecond);

TOLVANE_BENCH_RATIO(BM_ConnectorsKeystroke, BM_ConnectorsBareMatch);

/// Pushing the 2,000-tool connector and painting the sheet once.
void BM_OpenConnectorFirstFrame(benchmark::State& state)
{
    ConnectorsBench& bench = connectorsBench();
    ConnectorItem big;
    if (bench.ready)
        for (const ConnectorItem& item : bench.sheet->store().mcpConnectors())
            if (item.serverID == QStringLiteral("big")) big = item;
    if (!bench.ready || big.id.isEmpty()) {
        state.SkipWithError("the sheet did not load");
        return;
    }
    qint64 tools = 0;
    for (auto _ : state) {
        bench.sheet->openConnector(big);
        bench.sheet->repaint();
        ConnectorToolsDetailView* details = bench.sheet->openDetails();
        tools = details ? details->toolModel()->rowCount() : 0;
        state.PauseTiming();
        bench.sheet->popDetails();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["tools"] = double(tools);
}
BENCHMARK(BM_OpenConnectorFirstFrame)->Unit(benchmark::kMillisecond);

/// A bare list view over 2,000 strings made, shown and painted once.
void BM_BareToolListFirstFrame(benchmark::State& state)
{
    QStringList names;
    for (int i = 0; i < kConnectorsTools; ++i) names.append(QStringLiteral("tool_%1").arg(i));
    QWidget host;
    host.resize(580, 720);
    host.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        auto* model = new QStringListModel(names, &host);
        auto* view = new QListView(&host);
        view->setModel(model);
        view->setGeometry(0, 0, 580, 720);
        view->show();
        host.repaint();
        state.PauseTiming();
        delete view;
        delete model;
        state.ResumeTiming();
    }
    state.counters["tools"] = double(names.size());
}
BENCHMARK(BM_BareToolListFirstFrame)->Unit(benchmark::kMillisecond);

TOLVANE_BENCH_RATIO(BM_OpenConnectorFirstFrame, BM_BareToolListFirstFrame);

} // namespace
