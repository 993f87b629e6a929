// The connection speed screen's store against the demo fleet: the session
// choices and their keys, a test and its summary, a send and its note, and
// failures of each request (a wrongly shaped answer among them).
#include "TolvaneKit/stores/diagnostics/ConnectionSpeedRunner.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/DemoFleetTest.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

using namespace tolvane;
namespace TC = tolvane::ConnectionTraceContract;

namespace {

// A choice id joins machine, CLI and session id with bars. The send test sees the second constant
// arrive as those three separate fields.
const QString kSpeedStoreFirst = QStringLiteral("server|claude|5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");
const QString kSpeedStoreResizer = QStringLiteral("workstation|codex|w-2291");

ConnectionTrace speedStoreTrace(const QString& span, double ms)
{
    ConnectionTrace trace;
    // Each call makes a new id, so two traces with the same span name still count as two.
    trace.traceId = ConnectionTrace::makeTraceId();
    trace.kind = TC::Kind::open;
    trace.target = {QStringLiteral("server"), QStringLiteral("claude")};
    trace.startedAt = QStringLiteral("2026-12-19T08:00:00Z");
    trace.spans.append(ConnectionTrace::SpanRecord(span, ms, std::nullopt, true));
    return trace;
}

class ConnectionSpeedRunnerTest : public test::DemoFleetTest {
protected:
    void TearDown() override
    {
        // The current trace is process-wide state, so it is cleared here to keep one test's id out
        // of the next test's requests.
        ConnectionTraceContext::set(std::nullopt);
        DemoFleetTest::TearDown();
    }
    std::unique_ptr<ConnectionSpeedRunner> store(std::optional<QUrl> base = std::nullopt)
    {
        const QUrl url = base.value_or(baseUrl());
        // Takes what follows the first equals sign: "name=value" gives "value". Without a sign
        // indexOf returns -1, so the whole text is used.
        const QString session = QString::fromLatin1(cookie.mid(cookie.indexOf('=') + 1));
        ConnectionSpeedRunner::Services services;
        // Address and session are captured by value because the store may call this long after the
        // function has returned.
        services.makeClient = [url, session] { return APIClient(url, std::make_shared<test::CookieAuth>(session), nullptr, nullptr, false); };
        // Stores made in one test share this ring, so a later store also sees traces that were
        // added before it existed.
        services.ring = ring;
        services.clock = &clock;
        services.preferences = &prefs;
        auto made = std::make_unique<ConnectionSpeedRunner>(std::move(services));
        QObject::connect(made.get(), &ConnectionSpeedRunner::changed, made.get(), [this] { ++changes; });
        return made;
    }
    void load(ConnectionSpeedRunner& s) { test::runTask(s.loadSessions()); }
    /// Runs a test, moving the manual clock on while it waits.
    void runTest(ConnectionSpeedRunner& s)
    {
        // The task is already under way when the loop starts; the loop only supplies the passing
        // time that its waits need.
        auto task = s.runTest();
        QElapsedTimer real;
        real.start();
        qint64 moved = 0;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // Time runs at twenty times real speed, worked out from the total elapsed so that
                // uneven polls do not add up to drift. At 5 ms real the clock stands at 100 ms; at
                // 7 ms it is due at 140, so it advances by 40.
                const qint64 due = real.elapsed() * 20;
                if (due > moved) {
                    clock.advance(due - moved);
                    moved = due;
                }
                return task.isReady();
            },
            std::chrono::seconds(30)));
        // The task has finished by now; running it to its end brings out any exception it stored.
        test::runTask(std::move(task));
    }

    ManualClock clock;
    // The directory comes before the settings that build their path from it, and the settings
    // before the preferences that point to them. Destruction runs the other way, so the directory
    // goes last.
    QTemporaryDir dir;
    QSettings settings{dir.path() + "/prefs.ini", QSettings::IniFormat};
    Preferences prefs{&settings};
    std::shared_ptr<ConnectionTraceRing> ring = std::make_shared<ConnectionTraceRing>(std::nullopt);
    int changes = 0;
};

} // namespace

// First launch: both choices become the first listed session and are kept.
TEST_F(ConnectionSpeedRunnerTest, TheFirstLoadChoosesTheFirstSessionForBoth)
{
    auto s = store();
    // Nothing is stored yet and the list has not been loaded, so there is no choice to show.
    EXPECT_FALSE(s->targetID());
    load(*s);
    EXPECT_FALSE(s->error());
    EXPECT_FALSE(s->isLoadingSessions());
    ASSERT_FALSE(s->sessions().isEmpty());
    EXPECT_EQ(s->sessions().first().id(), kSpeedStoreFirst) << "the server's order";
    EXPECT_EQ(s->targetID(), kSpeedStoreFirst);
    EXPECT_EQ(s->sendToID(), kSpeedStoreFirst);
    EXPECT_EQ(prefs.string(ConnectionSpeedRunner::targetKey), kSpeedStoreFirst);
    EXPECT_EQ(prefs.string(ConnectionSpeedRunner::sendToKey), kSpeedStoreFirst);
    EXPECT_GT(changes, 0);
}

// Kept choices come back; one that is no longer listed stays as it was
// and leaves its session absent until another is picked; none removes its key.
TEST_F(ConnectionSpeedRunnerTest, StoredChoicesComeBackAndAVanishedOneStays)
{
    // Both keys are set before the store is made, because it already reports the stored target
    // before any load.
    prefs.setValue(ConnectionSpeedRunner::targetKey, kSpeedStoreResizer);
    prefs.setValue(ConnectionSpeedRunner::sendToKey, QStringLiteral("workstation|codex|gone"));
    auto s = store();
    EXPECT_EQ(s->targetID(), kSpeedStoreResizer);
    load(*s);
    EXPECT_EQ(s->targetSession()->displayTitle(), "Speed up the image resizer");
    EXPECT_EQ(s->sendToID(), "workstation|codex|gone");
    // The id survives but finds no session in the loaded list, and that is what makes the send
    // below do nothing.
    EXPECT_FALSE(s->sendToSession());
    const int before = server().hitCount("/api/home/diagnostics/connection-trace");
    test::runTask(s->send());
    EXPECT_EQ(server().hitCount("/api/home/diagnostics/connection-trace"), before) << "no receiver: nothing sent";
    EXPECT_FALSE(s->sendNote());
    // Clearing the choice removes the key instead of storing an empty text, so the choice counts
    // as never made.
    s->setSendToID(std::nullopt);
    EXPECT_FALSE(prefs.contains(ConnectionSpeedRunner::sendToKey));
    s->setSendToID(kSpeedStoreResizer);
    EXPECT_EQ(prefs.string(ConnectionSpeedRunner::sendToKey), kSpeedStoreResizer);
}

TEST_F(ConnectionSpeedRunnerTest, AnEmptyListLeavesBothChoicesAbsentAndTheActionsIdle)
{
    // A valid answer with no sessions is a success, not an error, and it must not store a choice.
    server().routeJson("GET", "/api/home/session-search", QJsonObject{{"ok", true}, {"sessions", QJsonArray{}}, {"errors", QJsonObject{}}});
    auto s = store();
    load(*s);
    EXPECT_TRUE(s->sessions().isEmpty());
    EXPECT_FALSE(s->targetID());
    EXPECT_FALSE(prefs.contains(ConnectionSpeedRunner::targetKey));
    // With no target the run ends at once, so it needs no helper to move the clock.
    test::runTask(s->runTest());
    EXPECT_FALSE(s->lastRun());
    EXPECT_EQ(server().hitCount("/api/home/diagnostics/speedtest/ping"), 0);
}

// A failed or wrongly shaped answer: the text, and the earlier list kept.
TEST_F(ConnectionSpeedRunnerTest, AFailedLoadKeepsTheEarlierListAndChoices)
{
    auto s = store();
    load(*s);
    const qsizetype listed = s->sessions().size();
    // Three ways to fail: an error status, valid JSON whose field has the wrong type, and a body
    // that does not parse.
    const QList<std::pair<const char*, homesim::SimResponse>> cases{
        {"a status", homesim::SimResponse::error(500, "catalog down")},
        {"sessions not a list", homesim::SimResponse::json(QJsonObject{{"ok", true}, {"sessions", 3}, {"errors", QJsonObject{}}})},
        {"not JSON", homesim::SimResponse::text("{", 200, "application/json")},
    };
    for (const auto& [what, answer] : cases) {
        SCOPED_TRACE(what);
        // The scripted answer serves one request. After the loop the demo's normal answer is back,
        // which lets the last load succeed.
        server().script("GET", "/api/home/session-search", answer, 1);
        load(*s);
        ASSERT_TRUE(s->error());
        // Only the fixed beginning is compared, since the rest depends on the kind of failure.
        EXPECT_TRUE(s->error()->startsWith("Could not load sessions: ")) << s->error()->toStdString();
        EXPECT_EQ(s->sessions().size(), listed);
        EXPECT_EQ(s->targetID(), kSpeedStoreFirst);
    }
    load(*s);
    EXPECT_FALSE(s->error()) << "a good load clears it";
}

// A test: the runner's result, the ring's whole summary, earlier traces included.
TEST_F(ConnectionSpeedRunnerTest, ATestRebuildsTheSummaryFromTheWholeRing)
{
    ring->append(speedStoreTrace(QStringLiteral("tap_to_request"), 12));
    auto s = store();
    // The summary comes from the ring alone, so it needs neither a session list nor a run.
    s->refreshSummary();
    ASSERT_TRUE(s->summary());
    EXPECT_EQ(s->summary()->traceCount, 1);
    prefs.setValue(ConnectionSpeedRunner::targetKey, kSpeedStoreResizer);
    // A second store is needed because the key was written after the first one had been made.
    auto chosen = store();
    load(*chosen);
    runTest(*chosen);
    ASSERT_TRUE(chosen->lastRun());
    EXPECT_EQ(chosen->lastRun()->cycles.size(), 3);
    EXPECT_FALSE(chosen->isRunning());
    EXPECT_FALSE(chosen->error());
    ASSERT_TRUE(chosen->summary());
    // One trace added by hand, one for the speed test and three for the open cycles make five.
    EXPECT_EQ(chosen->summary()->traceCount, 5);
    EXPECT_EQ(chosen->summary()->spans.first().name, "tap_to_request");
    EXPECT_TRUE(chosen->summary()->slowestSpan);
    // The ring lists the newest trace first, and the speed test's own trace is added after those
    // of its cycles.
    EXPECT_EQ(ring->recent().first().traceId, chosen->lastRun()->traceId);
}

// A send names its receiver and confirms the stored count; without a count it reads 0.
TEST_F(ConnectionSpeedRunnerTest, ASendDeliversIntoTheChosenSessionAndSaysSo)
{
    ring->append(speedStoreTrace(QStringLiteral("ready_total"), 40));
    ring->append(speedStoreTrace(QStringLiteral("ready_total"), 50));
    auto s = store();
    load(*s);
    s->setSendToID(kSpeedStoreResizer);
    test::runTask(s->send());
    EXPECT_EQ(s->sendNote(), "Sent 2 traces to Speed up the image resizer.");
    EXPECT_FALSE(s->error());
    const auto posts = server().requestsTo("/api/home/diagnostics/connection-trace");
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject body = posts[0].json().toObject();
    // The receiver's id is split at its bars again before it is sent.
    EXPECT_EQ(body.value("deliverTo").toObject(), (QJsonObject{{"machine", "workstation"}, {"cli", "codex"}, {"id", "w-2291"}}));
    EXPECT_EQ(body.value("traces").toArray().size(), 2);
    EXPECT_EQ(ring->recent().size(), 2) << "the ring keeps what it sent";

    // This answer is accepted but has no stored count. The note then says 0 although two traces
    // were sent, so its number comes from the server and not from the ring.
    server().script("POST", "/api/home/diagnostics/connection-trace", homesim::SimResponse::json(QJsonObject{{"ok", true}}), 1);
    test::runTask(s->send());
    EXPECT_EQ(s->sendNote(), "Sent 0 traces to Speed up the image resizer.");

    // An answer counts as success only when "ok" is present with the right type; the text "yes"
    // fails just like a 503.
    const QList<std::pair<const char*, homesim::SimResponse>> failures{
        {"a status", homesim::SimResponse::error(503, "restarting")},
        {"an answer without ok", homesim::SimResponse::json(QJsonObject{{"stored", 2}})},
        {"ok of the wrong type", homesim::SimResponse::json(QJsonObject{{"ok", "yes"}})},
    };
    for (const auto& [what, answer] : failures) {
        SCOPED_TRACE(what);
        server().script("POST", "/api/home/diagnostics/connection-trace", answer, 1);
        test::runTask(s->send());
        ASSERT_TRUE(s->error());
        EXPECT_TRUE(s->error()->startsWith("Send failed: ")) << s->error()->toStdString();
        // The note left by the send before must go, or the screen would show a success and an
        // error together.
        EXPECT_FALSE(s->sendNote());
        EXPECT_FALSE(s->isSending());
    }
}
