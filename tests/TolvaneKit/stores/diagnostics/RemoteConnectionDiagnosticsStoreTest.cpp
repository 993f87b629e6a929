// The remote connection diagnostics store against the demo fleet: a read,
// a probe with its time, failures that keep the earlier record, a record
// whose "ok" is false, and a call while one runs.
#include "TolvaneKit/stores/diagnostics/RemoteConnectionDiagnosticsStore.h"

#include "TolvaneKit/core/Clock.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/DemoFleetTest.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QTimeZone>

using namespace tolvane;

namespace {

// The store calls the server through clients it builds itself, and reads the time from a clock
// that the test holds still or moves by hand. Each test keeps its store in a local variable, so
// the store is gone before the fixture's clock.
class RemoteConnectionDiagnosticsStoreTest : public test::DemoFleetTest {
protected:
    std::unique_ptr<RemoteConnectionDiagnosticsStore> store()
    {
        // The address and session are copied into the lambda, so the store can build a client
        // whenever it needs one without reading the fixture again.
        const QUrl url = baseUrl();
        // Drops the cookie's name: "name=abc" gives "abc". The cut is at the first '=', so a value
        // that contains '=' itself stays whole.
        const QString session = QString::fromLatin1(cookie.mid(cookie.indexOf('=') + 1));
        // Every call sets the clock back to 09:30 UTC, so a test must advance it after calling
        // store(), not before.
        clock.setNow(QDateTime(QDate(2026, 12, 19), QTime(9, 30), QTimeZone::utc()));
        return std::make_unique<RemoteConnectionDiagnosticsStore>(
            [url, session] { return APIClient(url, std::make_shared<test::CookieAuth>(session), nullptr, nullptr, false); }, &clock);
    }
    ManualClock clock;
};

} // namespace

TEST_F(RemoteConnectionDiagnosticsStoreTest, ALoadReadsTheRecordAndAProbeDatesIt)
{
    auto s = store();
    test::runTask(s->load());
    ASSERT_TRUE(s->snapshot());
    EXPECT_FALSE(s->lastProbeAt()) << "a read is no probe";
    EXPECT_EQ(s->snapshot()->machines.size(), 3);
    EXPECT_EQ(s->snapshot()->machines[2].listener.state, "unreachable");
    EXPECT_EQ(server().requestsTo("/api/home/connection-diagnostics").last().method, "GET");

    // Reading and probing share one path. The HTTP method is what tells them apart, so the last
    // request's method is checked after each call.
    test::runTask(s->probe());
    EXPECT_EQ(server().requestsTo("/api/home/connection-diagnostics").last().method, "POST");
    // An exact comparison works because the manual clock stands still between the probe and this
    // line.
    EXPECT_EQ(s->lastProbeAt(), clock.now());
    EXPECT_NE(s->snapshot()->generatedAt, "2026-12-19T08:00:00.000Z") << "the fresh record";
    EXPECT_FALSE(s->isLoading());
    EXPECT_FALSE(s->error());
}

// After a good read: a failure keeps the record and the probe time.
TEST_F(RemoteConnectionDiagnosticsStoreTest, FailuresKeepTheEarlierRecord)
{
    auto s = store();
    test::runTask(s->probe());
    // Both values are copied before the failures start, since the store's own state is what the
    // loop tests.
    const QDateTime probedAt = *s->lastProbeAt();
    const QString generated = s->snapshot()->generatedAt;
    // Without this minute a failed probe that stamped its time would go unnoticed: it would write
    // 09:30 again, where now it would write 09:31.
    clock.advance(60'000);
    // The two JSON cases say "ok": true, so what fails them is the missing or mistyped field and
    // not the flag.
    const QList<std::pair<const char*, homesim::SimResponse>> cases{
        {"a status", homesim::SimResponse::error(500, "listener tests failed")},
        {"no generatedAt", homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machines", QJsonArray{}}})},
        {"machines not a list", homesim::SimResponse::json(QJsonObject{{"ok", true}, {"generatedAt", "x"}, {"machines", "all"}})},
    };
    for (const auto& [what, answer] : cases) {
        SCOPED_TRACE(what);
        server().script("POST", "/api/home/connection-diagnostics", answer, 1);
        test::runTask(s->probe());
        ASSERT_TRUE(s->error());
        EXPECT_FALSE(s->error()->isEmpty());
        // One store runs through all the cases, so the good record has to survive several failures
        // in a row.
        EXPECT_EQ(s->snapshot()->generatedAt, generated);
        EXPECT_EQ(s->lastProbeAt(), probedAt);
    }
}

TEST_F(RemoteConnectionDiagnosticsStoreTest, ARecordWhoseOkIsFalseIsStoredLikeAnyOther)
{
    // The answer also has no "machines" key, and still loads without an error. A missing list is
    // accepted, while a list of the wrong type, as in the failure cases, is not.
    server().script("GET", "/api/home/connection-diagnostics",
                    homesim::SimResponse::json(QJsonObject{{"ok", false}, {"generatedAt", "g"}, {"note", "listener tests paused"}}), 1);
    auto s = store();
    test::runTask(s->load());
    ASSERT_TRUE(s->snapshot());
    EXPECT_FALSE(s->snapshot()->ok);
    EXPECT_EQ(s->snapshot()->note, "listener tests paused");
    EXPECT_FALSE(s->error());
}

// A probe asked for while a read runs is dropped, and leaves the error alone.
TEST_F(RemoteConnectionDiagnosticsStoreTest, ACallWhileOneRunsIsDropped)
{
    // The delay keeps the read in flight long enough for the probe to be asked for in the middle
    // of it.
    server().script("GET", "/api/home/connection-diagnostics",
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"generatedAt", "slow"}}).withDelay(300), 1);
    auto s = store();
    // The task starts running when load() is called, not when it is awaited, so isLoading() is
    // already true on the next line.
    auto reading = s->load();
    EXPECT_TRUE(s->isLoading());
    EXPECT_FALSE(s->error());
    // The dropped probe finishes at once instead of waiting for the read, which is why the store
    // is still loading afterwards.
    test::runTask(s->probe());
    EXPECT_TRUE(s->isLoading());
    test::runTask(std::move(reading));
    EXPECT_EQ(s->snapshot()->generatedAt, "slow");
    // One request in all means the probe never reached the server, and so it left no probe time
    // either.
    EXPECT_EQ(server().requestsTo("/api/home/connection-diagnostics").size(), 1);
    EXPECT_FALSE(s->lastProbeAt());
}
