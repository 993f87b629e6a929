/*
 * Follows a video compression failure from the reporter to the log line, the post to the app log
 * and, when posting fails, the error outbox. The outbox here hands its entries to a list instead
 * of sending them, so a test can tell posted reports from queued ones. The handled signal marks
 * the end of each report that gets past the test host check, and its second argument says whether
 * the report was posted. The manual clock is never advanced, so all reports of a test fall into
 * the same throttle window.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/NativeErrorEntry.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/attachments/SessionVideoCompressionReporter.h"
#include "homesim/demo/DraftsDemo.h"
#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <thread>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The size is 40 MB (41,943,040 bytes), which the report gives only as the range 25-50MB. Samples
// differ in their code alone, and that is enough for the throttle to treat them as different
// failures.
SessionVideoCompressionFailureReport reporterSample(qint64 code)
{
    const MediaError cause(MediaError::ffmpegDomain, code, "Invalid argument");
    return SessionVideoCompressionFailureReport::make(SessionVideoCompressionStage::pass2, 41'943'040,
                                                      SessionVideoCompressionError::exportFailed("Invalid argument"), cause);
}

class VideoCompressionReports : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // These tests report as the app does outside a test runner.
        m_testHost = qgetenv(SessionVideoCompressionReporter::testHostVariable);
        // Has to be off before a test reports anything: under a test host the reporter writes the
        // log line and stops there.
        qputenv(SessionVideoCompressionReporter::testHostVariable, "0");
        homesim::installDraftsDemo(server(), [](auto handler) { return handler; });
        ASSERT_TRUE(outboxDir.isValid());
        outbox = std::make_unique<ErrorOutbox>(
            outboxDir.path(),
            [this](NativeErrorEntry entry) -> QCoro::Task<void> {
                // Returning normally counts as a delivery for the outbox, so an entry listed here
                // is one it has sent on.
                queued.append(entry);
                co_return;
            },
            &clock);
    }
    void TearDown() override
    {
        // The variable belongs to the whole process and would otherwise leak into later tests. If
        // it was unset before, the saved value is empty, which also reads as no test host.
        qputenv(SessionVideoCompressionReporter::testHostVariable, m_testHost);
        HomesimTest::TearDown();
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Reads the bodies of the POST requests that reached the server, whatever it answered. An
    // attempt refused with 503 is therefore counted too.
    QList<QJsonObject> posted()
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& r : server().requestsTo(QStringLiteral("/api/app-log")))
            if (r.method == "POST") out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    QTemporaryDir outboxDir;
    ManualClock clock;
    QList<NativeErrorEntry> queued;
    std::unique_ptr<ErrorOutbox> outbox;
    QByteArray m_testHost;
};

} // namespace

TEST_F(VideoCompressionReports, AReportIsPostedWithItsDomainAndCodeOncePerWindow)
{
    SessionVideoCompressionReporter reporter(client(), outbox.get(), &clock);
    QSignalSpy handled(&reporter, &SessionVideoCompressionReporter::handled);
    // Log lines are collected from here on, so this has to come before the report.
    Log::Capture log;
    // From another thread, as the compressing worker calls it.
    std::thread worker([sink = reporter.sink()] { sink(reporterSample(-22)); });
    worker.join();
    // Joining the thread only means the sink has returned. The post itself finishes later on the
    // event loop, so the signal has to be waited for.
    ASSERT_TRUE(test::waitUntil([&] { return handled.size() == 1; }));
    EXPECT_TRUE(handled.front().at(1).toBool());
    EXPECT_TRUE(log.contains("video_compress_error stage=pass2 size=25-50MB reason=export_failed domain=FFmpeg code=-22"));
    ASSERT_EQ(posted().size(), 1);
    const QJsonObject body = posted().front();
    // QJsonObject sorts its keys, so this checks which fields are sent but not their order. The
    // order is checked on the raw bytes further down.
    EXPECT_EQ(body.keys(), (QStringList{"build", "detail", "errorCode", "errorDomain", "kind"}));
    EXPECT_EQ(body.value("kind").toString(), "video_compress_error");
    EXPECT_EQ(body.value("detail").toString(), "stage=pass2 size=25-50MB reason=export_failed domain=FFmpeg code=-22");
    EXPECT_EQ(body.value("errorDomain").toString(), "FFmpeg");
    EXPECT_EQ(body.value("errorCode").toInt(), -22);
    const QByteArray wire = SessionVideoCompressionReporter::body(reporterSample(-22), "b1");
    // On the wire kind, build and detail come first, in that order, which a parsed object could
    // not show.
    EXPECT_TRUE(wire.startsWith("{\"kind\":\"video_compress_error\",\"build\":\"b1\",\"detail\":")) << wire.toStdString();

    // The same failure again within the window is dropped; another one is posted.
    reporter.report(reporterSample(-22));
    reporter.report(reporterSample(-5));
    // A dropped report is signalled as handled too, so three reports give three signals but only
    // two posts.
    ASSERT_TRUE(test::waitUntil([&] { return handled.size() == 3; }));
    EXPECT_EQ(posted().size(), 2);
    EXPECT_EQ(posted().last().value("errorCode").toInt(), -5);
    EXPECT_TRUE(queued.isEmpty());
}

TEST_F(VideoCompressionReports, AReportThatCannotBePostedIsQueuedInTheOutboxOnce)
{
    // Only the first post is refused. A second one would be accepted and show up in the count at
    // the end.
    server().script("POST", QStringLiteral("/api/app-log"), homesim::SimResponse::error(503, "down"), 1);
    SessionVideoCompressionReporter reporter(client(), outbox.get(), &clock);
    QSignalSpy handled(&reporter, &SessionVideoCompressionReporter::handled);
    reporter.report(reporterSample(-22));
    // The signal and the delivery by the outbox are separate steps, so both have to be waited for.
    ASSERT_TRUE(test::waitUntil([&] { return handled.size() == 1 && queued.size() == 1; }));
    EXPECT_FALSE(handled.front().at(1).toBool());
    EXPECT_EQ(queued.front().kind, "video_compress_error");
    EXPECT_EQ(queued.front().detail, "stage=pass2 size=25-50MB reason=export_failed domain=FFmpeg code=-22");
    EXPECT_FALSE(queued.front().build.isEmpty());
    // The slot went to the queued copy, which the outbox delivered: the same failure is not sent twice.
    reporter.report(reporterSample(-22));
    ASSERT_TRUE(test::waitUntil([&] { return handled.size() == 2; }));
    // False here means dropped by the throttle, while the first false meant queued. The signal
    // alone does not tell the two apart.
    EXPECT_FALSE(handled.last().at(1).toBool());
    // This one is the refused attempt. The repeated report neither reached the server nor added to
    // the queue.
    EXPECT_EQ(posted().size(), 1);
    EXPECT_EQ(queued.size(), 1);
}

TEST_F(VideoCompressionReports, UnderATestHostOnlyTheLogLineIsWritten)
{
    const struct {
        const char* value;
        bool testHost;
    } cases[] = {{"1", true}, {"yes", true}, {"0", false}, {"", false}};
    // An empty value and "0" turn the switch off, while "1" and a word such as "yes" turn it on.
    for (const auto& c : cases) {
        qputenv(SessionVideoCompressionReporter::testHostVariable, c.value);
        EXPECT_EQ(SessionVideoCompressionReporter::isTestHost(), c.testHost) << c.value;
    }

    qputenv(SessionVideoCompressionReporter::testHostVariable, "1");
    SessionVideoCompressionReporter reporter(client(), outbox.get(), &clock);
    QSignalSpy handled(&reporter, &SessionVideoCompressionReporter::handled);
    Log::Capture log;
    reporter.report(reporterSample(-22));
    // Nothing is signalled under a test host, so there is no event to wait for. The short wait
    // gives a wrongly sent post time to show up.
    QTest::qWait(50);
    EXPECT_TRUE(log.contains("video_compress_error stage=pass2 size=25-50MB reason=export_failed domain=FFmpeg code=-22"));
    EXPECT_TRUE(handled.isEmpty());
    EXPECT_TRUE(posted().isEmpty());
    EXPECT_TRUE(queued.isEmpty());
    // The switch is read afresh: turned off, the same failure is posted (the
    // first never reached the throttle).
    qputenv(SessionVideoCompressionReporter::testHostVariable, "0");
    reporter.report(reporterSample(-22));
    ASSERT_TRUE(test::waitUntil([&] { return handled.size() == 1; }));
    EXPECT_TRUE(handled.front().at(1).toBool()) << "the same failure was not held back by the throttle";
    EXPECT_EQ(posted().size(), 1);
}
