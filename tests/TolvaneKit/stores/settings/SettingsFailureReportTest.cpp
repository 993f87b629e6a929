/*
 * Checks how a settings failure becomes a log entry and when that entry is sent. The first tests
 * build NativeSettingsErrorLog values directly and compare the exact JSON and the length limit,
 * with no server involved. The fixture tests pass exceptions to reportSettingsFailure(), whose
 * result says whether the outbox took the report and not whether it arrived, so delivery is
 * awaited separately on the simulated server.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/settings/SettingsFailureReport.h"
#include "homesim/demo/DraftsDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>


using namespace tolvane;

namespace {

// Wraps the text as a transport error, which is why the reports below read "Network error: "
// before it.
std::exception_ptr failure(const QString& text) { return std::make_exception_ptr(APIError::transport(text)); }

TEST(NativeSettingsErrorLog, BodyHoldsTheFourKeysInOrder)
{
    const auto log = NativeSettingsErrorLog::make("checks-agents-work-save", "Server said no", "1.2 (34)");
    // Compared as raw text because parsing the JSON would lose the key order being tested. The
    // detail field is the endpoint, a colon and the message.
    EXPECT_EQ(log.toJsonBytes(), "{\"build\":\"1.2 (34)\",\"endpoint\":\"settings/checks-agents-work-save\","
                                 "\"errorMessage\":\"Server said no\","
                                 "\"detail\":\"settings/checks-agents-work-save: Server said no\"}");
    // An empty name isn't refused; it leaves the bare "settings/" prefix.
    const auto empty = NativeSettingsErrorLog::make("", "D", "b");
    EXPECT_EQ(empty.endpoint, "settings/");
    EXPECT_EQ(empty.detail, "settings/: D");
}

TEST(NativeSettingsErrorLog, MessageIsCutAfter500UserPerceivedCharacters)
{
    // These three look like one character but take more UTF-16 units: two for the emoji, five for
    // the family and two for the accented letter. A cut by QString length would keep too few of
    // them or split one in half.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");            // one character, two UTF-16 units
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"); // man ZWJ woman
    const QString accented = QStringLiteral("e\u0301");                    // e + combining acute
    struct Case {
        const char* name;
        QString unit;
        int repeat;
        int kept;
    };
    // For example, 260 accented letters are 520 units but only 260 characters, so they stay whole,
    // while 501 of them lose exactly one.
    const Case cases[] = {
        {"plain 600", "a", 600, 500},        {"plain 500 stays", "a", 500, 500}, {"short stays", "a", 3, 3},
        {"emoji 600", emoji, 600, 500},      {"zwj family 520", family, 520, 500},
        {"combining 501", accented, 501, 500}, {"combining 260 stays", accented, 260, 260},
    };
    for (const Case& c : cases) {
        const QString message = c.unit.repeated(c.repeat);
        const auto log = NativeSettingsErrorLog::make("a", message, "b");
        EXPECT_EQ(log.errorMessage, c.unit.repeated(c.kept)) << c.name;
        // The limit applies to the message alone, so with a full 500 characters the detail is
        // longer by the 12 of "settings/a: ".
        EXPECT_EQ(log.detail, "settings/a: " + c.unit.repeated(c.kept)) << c.name;
    }
}

// Holds no outbox of its own, since each test builds one around the client it needs.
class SettingsFailureReportTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        homesim::installDraftsDemo(server(), [](homesim::DemoHandler h) { return h; });
        ASSERT_TRUE(dir.isValid());
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    QList<QJsonObject> reports()
    {
        QList<QJsonObject> out;
        for (const auto& r : server().requestsTo("/api/app-log")) out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    // An outbox local to a test is destroyed before these members, so its directory and clock
    // outlast it.
    QTemporaryDir dir;
    ManualClock clock;
};

TEST_F(SettingsFailureReportTest, AServerErrorSendsOneReportWithTheExactBody)
{
    const APIClient api = client();
    ErrorOutbox outbox(dir.path(), api, &clock);
    const auto error = failure("Disk full");
    EXPECT_TRUE(reportSettingsFailure(api, &outbox, "checks-agents-work", error));
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    const auto request = server().requestsTo("/api/app-log").first();
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, NativeSettingsErrorLog::make("checks-agents-work", "Network error: Disk full", AppLogBuild::current()).toJsonBytes());
}

TEST_F(SettingsFailureReportTest, TenFailuresInASecondPassTheSharedThrottleAndTheEleventhWaits)
{
    const APIClient api = client();
    ErrorOutbox outbox(dir.path(), api, &clock);
    int accepted = 0;
    for (int i = 0; i < 11; ++i) {
        const auto error = failure("failure " + QString::number(i));
        // Adds 1 for each report the outbox takes and 0 for one it holds back.
        accepted += reportSettingsFailure(api, &outbox, "cleanup-keep", error);
        // The attempts fall at 0 to 900 ms in steps of 90, so the eleventh meets a window that
        // already holds ten.
        clock.advance(90);
    }
    EXPECT_EQ(accepted, 10);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 10; }));
    EXPECT_EQ(reports().size(), 10);
    // The texts count from 0, so "failure 10" is the eleventh and must be the one missing.
    for (const QJsonObject& r : reports()) EXPECT_NE(r.value("errorMessage").toString(), "Network error: failure 10");

    // Once the window has moved past the first reports, the eleventh goes out.
    clock.advance(60'000);
    // The clock now stands at 60,990 ms, more than a minute after the last accepted report at 810
    // ms.
    EXPECT_TRUE(reportSettingsFailure(api, &outbox, "cleanup-keep",
                                      failure("failure 10")));
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 11; }));
    EXPECT_EQ(reports().last().value("errorMessage").toString(), "Network error: failure 10");
}

TEST_F(SettingsFailureReportTest, AnUnreachableServerStillReturnsAtOnceAndNoOutboxSendsNothing)
{
    // Points away from the fixture's server, to a port where no answer is expected.
    const APIClient dead(QUrl("http://127.0.0.1:1"), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
    ErrorOutbox outbox(dir.path(), dead, &clock);
    // True although nothing can be delivered: the outbox has taken the report, and the caller
    // doesn't wait for the network.
    EXPECT_TRUE(reportSettingsFailure(dead, &outbox, "helper-models", failure("x")));
    // Uses the working client, so the zero count below shows that nothing is sent directly when
    // there is no outbox.
    EXPECT_FALSE(reportSettingsFailure(client(), nullptr, "helper-models", failure("x")));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(server().hitCount("/api/app-log"), 0);
}

} // namespace
