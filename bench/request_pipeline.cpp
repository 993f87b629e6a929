// The request pipeline against the stand-in server:
// - 1,000 concurrent identical GETs through the client must cost one network
//   attempt; "per_waiter_us" is what each extra waiter adds over one GET.
// - A 25 MB body through the client (authorised request, coalescer, reply
//   checks that read only the start of the body) against a bare
//   QNetworkAccessManager GET of the same bytes.
#include "tests/support/CookieAuth.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/HomeServer.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <memory>
#include <vector>

using namespace tolvane;

namespace {

constexpr int kWaiters = 1000;
constexpr qint64 kBigBody = 25LL * 1024 * 1024;

// One server and one client serve all four benchmarks. The client is declared last because it
// holds raw pointers to the policy and the mutation session; being destroyed first, it never
// outlives them.
struct Fixture {
    homesim::HomeServer server;
    std::unique_ptr<ResumeNetworkPolicy> policy;
    std::unique_ptr<URLSession> mutation;
    std::unique_ptr<APIClient> client;
    Fixture()
    {
        server.listen();
        server.routeJson("GET", QStringLiteral("/api/bench/shared"), QJsonObject{{"ok", true}});
        const QByteArray big(kBigBody, 'b');
        // The handler captures the body by value. `QByteArray` shares its data, so this keeps the
        // 25 MB alive after the constructor without copying it.
        server.route("GET", QStringLiteral("/api/bench/big"), [big](const homesim::SimRequest&) {
            return homesim::SimResponse::text(big, 200, "application/octet-stream");
        });
        ResumeNetworkPolicyOptions options;
        options.session = new URLSession();
        options.downloadSession = new URLSession();
        options.longPollSession = new URLSession();
        policy = std::make_unique<ResumeNetworkPolicy>(options);
        mutation = std::make_unique<URLSession>();
        client = std::make_unique<APIClient>(server.baseUrl(), std::make_shared<test::CookieAuth>(QStringLiteral("bench")), mutation.get(),
                                             policy.get(), false);
    }
};

// Built by the first benchmark that asks for it rather than during static initialisation. Callers
// fetch it before their timed loop, so starting the server is not measured.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

/// Runs the event loop until `done` holds.
template <class Pred> void spinUntil(Pred done)
{
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// Takes the tasks by value so that the coroutine's frame owns them while it is suspended.
// `finished` and `failed` must outlive it. QCoro tasks start when they are created, so awaiting
// them one after another does not serialise the requests.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<QJsonObject>> tasks, int* finished, bool* failed)
{
    for (auto& task : tasks) {
        try {
            const QJsonObject value = co_await std::move(task);
            // A reply that arrives with the wrong body counts as a failure too.
            if (value.value(QStringLiteral("ok")) != true) *failed = true;
        } catch (...) {
            *failed = true;
        }
        // Also counts tasks that threw. Otherwise a single failed GET would keep the caller
        // waiting forever for `finished` to reach `waiters`.
        ++*finished;
    }
}

// Starts `waiters` identical GETs per iteration and turns the event loop until all have ended. The
// `per_waiter` flags multiply the waiters by the iterations, divide by the elapsed time and invert
// the result: 1,000 waiters taking 20 ms per iteration come out as 20 microseconds each.
void runWaiters(benchmark::State& state, int waiters)
{
    Fixture& f = fixture();
    const Endpoint route = Endpoint::railPath(QStringLiteral("/api/bench/shared"));
    // The server's request log is read only outside the timed loop (reading
    // it copies the whole log), and starts empty so it stays small.
    f.server.clearRequests();
    bool failed = false;
    for (auto _ : state) {
        std::vector<QCoro::Task<QJsonObject>> tasks;
        tasks.reserve(size_t(waiters));
        // This loop does not turn the event loop between calls, so the requests pile up while the
        // first is still pending, which is what gives the client a chance to join them.
        for (int i = 0; i < waiters; ++i) tasks.push_back(f.client->get<QJsonObject>(route));
        int finished = 0;
        // The returned task is held in a variable until `spinUntil` is done, since the coroutine
        // writes to locals of this iteration.
        auto all = awaitAll(std::move(tasks), &finished, &failed);
        spinUntil([&] { return finished == waiters; });
    }
    // Counts what reached the server over the whole run: 50 iterations must show 50 hits, whatever
    // the number of waiters.
    const int attempts = f.server.hitCount(QStringLiteral("/api/bench/shared"));
    f.server.clearRequests();
    if (failed) state.SkipWithError("a waiter failed");
    else if (attempts != int(state.iterations()))
        state.SkipWithError("identical GETs were not joined into one attempt per iteration");
    state.counters["attempts_per_iteration"] = state.iterations() ? double(attempts) / double(state.iterations()) : 0;
    // Wall time per waiter, the one shared network attempt included.
    state.counters["per_waiter"] =
        benchmark::Counter(waiters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OneGET(benchmark::State& state)
{
    runWaiters(state, 1);
}

void BM_ThousandIdenticalGETs(benchmark::State& state)
{
    runWaiters(state, kWaiters);
}

void BM_ClientGetDataBigBody(benchmark::State& state)
{
    Fixture& f = fixture();
    const Endpoint route = Endpoint::railPath(QStringLiteral("/api/bench/big"));
    for (auto _ : state) {
        bool done = false;
        qint64 size = 0;
        // The coroutine uses the captures stored in this lambda object, so the lambda has to stay
        // a named local until `done` is set. Calling a temporary would leave it with dangling
        // captures after the first suspension.
        auto run = [&]() -> QCoro::Task<void> {
            try {
                auto fetch = f.client->getData(route);
                const QByteArray bytes = co_await std::move(fetch);
                size = bytes.size();
            } catch (...) {
            }
            // Set after a failure as well, so the wait ends. `size` is then still 0 and the check
            // below reports the error.
            done = true;
        };
        auto task = run();
        spinUntil([&] { return done; });
        if (size != kBigBody) state.SkipWithError("short body");
    }
    state.SetBytesProcessed(state.iterations() * kBigBody);
}

void BM_BareManagerBigBody(benchmark::State& state)
{
    Fixture& f = fixture();
    QNetworkAccessManager manager;
    // Without a jar, the only cookie sent is the header set by hand below, which carries the value
    // given to the client's auth.
    manager.setCookieJar(nullptr);
    const QUrl url(f.server.baseUrl().toString() + QStringLiteral("/api/bench/big"));
    for (auto _ : state) {
        QNetworkRequest request(url);
        request.setRawHeader("Cookie", "cli_session=bench");
        QNetworkReply* reply = manager.get(request);
        spinUntil([&] { return reply->isFinished(); });
        // Reads the whole body, as the client's road does, and also catches a failed reply, which
        // would come up short.
        if (reply->readAll().size() != kBigBody) state.SkipWithError("short body");
        reply->deleteLater();
    }
    state.SetBytesProcessed(state.iterations() * kBigBody);
}

} // namespace

BENCHMARK(BM_OneGET)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThousandIdenticalGETs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientGetDataBigBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareManagerBigBody)->Unit(benchmark::kMillisecond);
// Per-waiter overhead = (this ratio x one GET) / 1,000.
TOLVANE_BENCH_RATIO(BM_ThousandIdenticalGETs, BM_OneGET);
TOLVANE_BENCH_RATIO(BM_ClientGetDataBigBody, BM_BareManagerBigBody);
