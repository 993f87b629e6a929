// The notification feed's page path: one page of 200 items decoded from its
// bytes, each item passed through the foreground rule (the session in front
// is held back) and turned into its desktop notification request, against a
// bare JSON parse of the same bytes.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/notify/NotifyFeed.h"
#include "TolvaneKit/models/notify/PushSession.h"
#include "TolvaneMac/notifications/MacLocalNotifier.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

using namespace tolvane;

const char* const feedKinds[] = {"needs_input", "finished", "idle", "stuck", "error", "turn_failed", "started"};
const char* const feedMachines[] = {"server", "workstation", "studio-mac", "nas"};
const char* const feedClis[] = {"claude", "codex", "opencode"};

QByteArray makeFeedPage(int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        QJsonObject alert{{"title", QStringLiteral("Session %1 of the nightly release train").arg(i)},
                          {"body", QStringLiteral("The agent finished step %1 and waits for a decision on the migration plan.").arg(i)}};
        if (i % 3 == 0) alert.insert("subtitle", QStringLiteral("Claude on %1").arg(QString::fromLatin1(feedMachines[i % 4])));
        QJsonObject aps{{"alert", alert}};
        if (i % 2 == 0) aps.insert("thread-id", QStringLiteral("thread-%1").arg(i % 7));
        QJsonObject payload{{"aps", aps},
                            {"machine", QString::fromLatin1(feedMachines[i % 4])},
                            {"cli", QString::fromLatin1(feedClis[i % 3])},
                            {"id", QStringLiteral("session-%1").arg(i % 40)},
                            {"kind", QString::fromLatin1(feedKinds[i % 7])}};
        if (i % 11 == 0) payload.insert("source", "ask");
        if (i % 13 == 0) payload.insert("link", QStringLiteral("tolvane://settings/cli/server/claude"));
        items.append(QJsonObject{{"seq", 1000 + i}, {"payload", payload}});
    }
    return QJsonDocument(QJsonObject{{"seq", 1000 + count - 1}, {"items", items}}).toJson(QJsonDocument::Compact);
}

const QByteArray& feedBytes()
{
    static const QByteArray bytes = makeFeedPage(200);
    return bytes;
}

void BM_FeedBareParse200(benchmark::State& state)
{
    feedBytes(); // built before timing
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(feedBytes());
        benchmark::DoNotOptimize(doc);
    }
}

void BM_FeedPageToRequests200(benchmark::State& state)
{
    feedBytes(); // built before timing
    // The session in front: one of the forty, on the first machine and CLI.
    const std::optional<PushOpenSession> front = PushOpenSession::make("server", "claude", {"session-0", "claude-session-0"});
    qint64 requests = 0;
    qint64 held = 0;
    for (auto _ : state) {
        // As the client reads the answer: straight from its bytes.
        const NotifyFeedPage page = NotifyFeedPage::fromBytes(feedBytes());
        QList<DesktopNotification> out;
        out.reserve(page.items.size());
        for (const NotifyFeedItem& item : page.items) {
            if (!PushForegroundRule::showsBanner(item.session(), front)) {
                ++held;
                continue;
            }
            out.append(MacLocalNotifier::request(item));
        }
        requests += out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["requests/page"] = benchmark::Counter(double(requests), benchmark::Counter::kAvgIterations);
    state.counters["held/page"] = benchmark::Counter(double(held), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_FeedBareParse200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedPageToRequests200)->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_FeedPageToRequests200, BM_FeedBareParse200);

} // namespace
