// Opening a page with the warm page web view against a cold new one: the
// time from `PageViewerModel`'s construction (its open starts at once) to the
// main-frame commit of a demo page of the stand-in pages host, with the page
// `PagesWarmup` prepared (and loaded) beforehand, against a model that makes
// its own page (`BM_PagesWarmOpen / BM_PagesColdOpen`, goal at most 0.6).
// Both open the page's direct address with the pages cookie of one earlier
// ticket. Counters: `warm`, the share of opens that took the warm page (1
// and 0), and `direct`, the share that committed without a ticket (1).
// Needs a display (run it under xvfb-run).
#include "TolvaneKit/models/pages/TolvanePagesHost.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/pages/PageMetadataCache.h"
#include "TolvaneKit/stores/pages/PagesIdentity.h"
#include "TolvaneKit/views/pages/PagesEnvironment.h"
#include "TolvaneKit/web/pages/PageViewerModel.h"
#include "TolvaneKit/web/pages/PageWebPage.h"
#include "TolvaneKit/web/pages/PagesDataStore.h"
#include "TolvaneKit/web/pages/PagesWarmup.h"
#include "homesim/HomeServer.h"
#include "homesim/demo/PagesDemo.h"
#include "tests/support/CookieAuth.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWebEngineCore/QWebEngineLoadingInfo>

#include <chrono>
#include <memory>

using namespace tolvane;

namespace {

struct PagesWarmupBench {
    homesim::HomeServer server;
    homesim::HomeServer pagesHost;
    URLSession session;
    PageMetadataCache cache;
    PagesIdentity identity{nullptr, &cache};
    PagesEnvironment environment;
    QString pageId = QString::fromLatin1(homesim::kDemoPageIds[0]);
    bool ready = false;

    PagesWarmupBench()
    {
        homesim::installPagesHost(pagesHost);
        if (!pagesHost.listen() || !server.listen()) return;
        homesim::setPagesDemoOrigin(pagesHost.baseUrl());
        TolvanePagesHost::setOrigin(pagesHost.baseUrl());
        homesim::installPagesDemo(server, [](homesim::HomeServer::Handler h) { return h; });
        const QUrl base = server.baseUrl();
        environment.client = [base]() -> std::optional<APIClient> {
            return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        };
        environment.session = &session;
        environment.identity = &identity;
        // One ticketed open leaves the pages cookie: every open after it is direct.
        ready = pagesWarmupOpen(false).has_value();
    }

    /// Spins the event loop until `done` or 30 s.
    template <class Done> static bool pagesWarmupSpin(Done done)
    {
        QElapsedTimer limit;
        limit.start();
        while (!done()) {
            if (limit.elapsed() > 30'000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    struct Open {
        double seconds = 0;
        bool warm = false;
        bool direct = false;
    };

    /// One open to its commit; with `warm`, after a warm page that has
    /// loaded the pages host's root.
    std::optional<Open> pagesWarmupOpen(bool warm)
    {
        PagesWarmup::discard();
        if (warm) {
            // Its loading is what the warm-up does ahead of the owner's click.
            PagesWarmup::prepare(environment);
            if (!pagesWarmupSpin([] { return PagesWarmup::isLoaded(); })) return std::nullopt;
        }
        Open open;
        const auto start = std::chrono::steady_clock::now();
        auto model = std::make_unique<PageViewerModel>(pageId, environment.api(), &environment);
        model->loadIfNeeded();
        if (!pagesWarmupSpin([&] { return model->timing().marks.contains(QStringLiteral("commit")) || model->error(); }))
            return std::nullopt;
        open.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        open.warm = model->timing().warm;
        open.direct = model->timing().path == QLatin1String("direct");
        model.reset();
        QCoreApplication::processEvents();
        return open;
    }
};

PagesWarmupBench& pagesWarmupBench()
{
    static PagesWarmupBench bench;
    return bench;
}

void pagesWarmupRun(benchmark::State& state, bool warm)
{
    PagesWarmupBench& bench = pagesWarmupBench();
    if (!bench.ready) {
        state.SkipWithError("the stand-in pages host did not open a page (is there a display?)");
        return;
    }
    double warmOpens = 0, directOpens = 0, opens = 0;
    for (auto _ : state) {
        const std::optional<PagesWarmupBench::Open> open = bench.pagesWarmupOpen(warm);
        if (!open) {
            state.SkipWithError("an open did not commit within 30 s");
            return;
        }
        state.SetIterationTime(open->seconds);
        opens += 1;
        warmOpens += open->warm ? 1 : 0;
        directOpens += open->direct ? 1 : 0;
    }
    state.counters["warm"] = opens > 0 ? warmOpens / opens : 0;
    state.counters["direct"] = opens > 0 ? directOpens / opens : 0;
}

void BM_PagesWarmOpen(benchmark::State& state)
{
    pagesWarmupRun(state, true);
}

void BM_PagesColdOpen(benchmark::State& state)
{
    pagesWarmupRun(state, false);
}

} // namespace

BENCHMARK(BM_PagesWarmOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PagesColdOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
TOLVANE_BENCH_RATIO(BM_PagesWarmOpen, BM_PagesColdOpen);
