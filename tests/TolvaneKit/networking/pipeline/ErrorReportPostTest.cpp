/*
 * Queues eleven crash reports in an outbox backed by a temporary directory, flushes them through
 * an API client to a stub route, and checks that ten are posted while one stays behind as a file.
 * A second outbox on the same directory then delivers the leftover once the manual clock has moved
 * on.
 */
#include "tests/support/CookieAuth.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/NativeErrorOutbox.h"
#include "TolvaneKit/diagnostics/NativeErrorThrottle.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/ErrorReportPost.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {

class ErrorReportPostTest : public test::HomesimTest {};

TEST_F(ErrorReportPostTest, ThrottledReportWaitsOnDiskAndGoesOutAfterRestart)
{
    // The route handler fills this list by reference, so it has to outlive both flushes.
    QList<QByteArray> bodies;
    server().route("POST", "/api/app-log", [&](const homesim::SimRequest& r) {
        bodies.append(r.body);
        return homesim::SimResponse::json(QJsonObject{{"ok", true}});
    });
    URLSession session;
    const APIClient client(baseUrl(), std::make_shared<test::CookieAuth>(QStringLiteral("report-cookie")), &session, nullptr, false);
    QTemporaryDir dir;
    ManualClock clock;
    const auto filesLeft = [&] { return QDir(dir.path()).entryList(QDir::Files).size(); };

    {
        // The inner scope destroys this outbox before the second one opens the directory. Both the
        // outbox and the throttle are new afterwards, so the waiting report can come only from
        // disk.
        NativeErrorOutbox outbox(dir.path(), std::make_shared<NativeErrorThrottle>(60, 10), makeErrorReportPost(client),
                                 [](const QString&) {}, &clock);
        for (int i = 0; i < 11; ++i)
            ASSERT_TRUE(outbox.enqueue(QStringLiteral("crash"), QStringLiteral("1.0"), QStringLiteral("detail %1").arg(i)));
        test::runTask(outbox.flush());
    }
    EXPECT_EQ(server().hitCount("/api/app-log"), 10);
    EXPECT_EQ(filesLeft(), 1);
    ASSERT_FALSE(bodies.isEmpty());
    EXPECT_TRUE(bodies.first().startsWith("{\"kind\":\"crash\""));

    clock.advance(61'000);
    NativeErrorOutbox restarted(dir.path(), std::make_shared<NativeErrorThrottle>(60, 10), makeErrorReportPost(client),
                                [](const QString&) {}, &clock);
    test::runTask(restarted.flush());
    // Hits accumulate over the test, so 11 means the second flush posted one report and repeated
    // none of the first ten.
    EXPECT_EQ(server().hitCount("/api/app-log"), 11);
    EXPECT_EQ(filesLeft(), 0);
}

} // namespace
