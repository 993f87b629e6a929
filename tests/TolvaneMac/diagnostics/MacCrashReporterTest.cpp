// The crash and exit reporter in-process, against the stand-in server's app-log
// route: launch markers across simulated launches, diagnostics, operational
// errors, the power-off re-arm on a manual clock and the SIGTERM work.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/MetricDiagnosticDeduper.h"
#include "TolvaneKit/diagnostics/NativeErrorOutbox.h"
#include "TolvaneMac/diagnostics/MacCrashReporter.h"
#include "TolvaneMac/diagnostics/PowerOffMonitor.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

const QString kLaunchKey = QStringLiteral("tolvane.crash.launch-marker");

// Stands in for the system's power-off notice, so a test chooses the moment and can look at the
// marker directly afterwards.
class ManualPowerOff final : public PowerOffMonitor {
public:
    void fire() { Q_EMIT willPowerOff(); }
};

// A launch is a new reporter over the settings file, outbox folder and clock that the fixture
// keeps. Destroying a reporter without handleWillTerminate() plays the part of a kill, so its
// marker has to outlive it.
class MacCrashReporterTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // This second is 2027-01-15T08:00:00Z, the launch time in the expected details below.
        // Changing it breaks those strings.
        m_clock.setNow(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
        server().route("POST", "/api/app-log", [this](const SimRequest& r) {
            m_reports.append(r.json().toObject());
            return SimResponse::json(QJsonObject{{"ok", true}});
        });
    }

    QString settingsPath() const { return m_dir.filePath("settings.ini"); }
    QString outboxDir() const { return m_dir.filePath("data/crash-pending"); }

    // A second context over the same file shows what is stored, independent of what a running
    // reporter holds in memory.
    std::shared_ptr<CrashLaunchContext> newLaunchContext() const
    {
        return std::make_shared<CrashLaunchContext>(CrashLaunchContext::settingsFile(settingsPath()), kLaunchKey);
    }

    /// One launch of the app: a fresh reporter over the same settings.
    std::unique_ptr<MacCrashReporter> launch(QString build = "mac-1.0+7", QStringList arguments = {"tolvane-desktop"})
    {
        MacCrashReporter::Environment env;
        env.outboxDirectory = m_outboxOverride.isEmpty() ? outboxDir() : m_outboxOverride;
        env.launchContext = newLaunchContext();
        // The deduper keeps its record in the settings file too, so a diagnostic seen by one
        // launch is still known to the next.
        env.deduper = std::make_shared<MetricDiagnosticDeduper>(MetricDiagnosticDeduper::settingsFile(settingsPath()), "sent");
        env.clock = &m_clock;
        env.arguments = std::move(arguments);
        env.build = std::move(build);
        env.osVersion = "Debian 12";
        env.powerOff = &m_powerOff;
        // Read at the time of the call, so a test can change m_active after the reporter has
        // started.
        env.isActive = [this] { return m_active; };
        env.drainPendingWrites = [this] { ++m_drains; };
        return std::make_unique<MacCrashReporter>(std::move(env));
    }

    MacCrashReporter::ClientFactory client()
    {
        // The address is copied into the factory, which therefore holds no reference to the
        // fixture.
        const QUrl base = baseUrl();
        return [base] { return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); };
    }

    QStringList reportKinds() const
    {
        QStringList out;
        for (const QJsonObject& r : m_reports) out.append(r.value("kind").toString());
        return out;
    }

    // A folder that does not exist counts as 0. It looks at the normal outbox and ignores
    // m_outboxOverride.
    int queuedFiles() const { return int(QDir(outboxDir()).entryList({"*.json"}, QDir::Files).size()); }

    QTemporaryDir m_dir;
    QString m_outboxOverride;
    ManualClock m_clock;
    ManualPowerOff m_powerOff;
    bool m_active = true;
    int m_drains = 0;
    QList<QJsonObject> m_reports;
};

// Two calls with the same end time build equal payloads, which is what lets a test deliver one
// crash twice. The versions 1.0 and 7 agree with the default build mac-1.0+7 of launch().
DiagnosticPayload crashPayload(const QDateTime& end)
{
    CrashDiagnostic crash;
    crash.metadata = {"Debian 12", "1.0", "7"};
    crash.signal = 11;
    crash.terminationReason = "Namespace SIGNAL, Code 11";
    crash.callStackTree = R"({"callStacks":[{"threadAttributed":true,"callStackRootFrames":[
        {"binaryName":"tolvane-desktop","offsetIntoBinaryTextSegment":4660,"subFrames":[{"binaryName":"libc.so.6","offsetIntoBinaryTextSegment":77}]}]}]})";
    DiagnosticPayload p;
    p.timeStampBegin = end;
    p.timeStampEnd = end;
    p.crashes.append(crash);
    return p;
}

} // namespace

TEST_F(MacCrashReporterTest, FixtureArgumentsInstallNothing)
{
    // One argument has the word inside it in lower case, the other in capitals with a value after
    // it; both have to switch the reporter off.
    for (const char* argument : {"--settings-v2-fixture", "--FIXTURE=demo"}) {
        auto reporter = launch("mac-1.0+7", {"tolvane-desktop", argument});
        reporter->start(client());
        reporter->start(client());
        reporter->reportOperationalError("ignored");
        EXPECT_FALSE(reporter->isEnabled()) << argument;
        EXPECT_FALSE(newLaunchContext()->currentLaunchMarker()) << argument;
        EXPECT_FALSE(QFileInfo::exists(outboxDir())) << argument;
        // Even the settings file must not come into being, so a fixture run leaves no trace on
        // disk.
        EXPECT_FALSE(QFileInfo::exists(settingsPath())) << argument;
    }
}

TEST_F(MacCrashReporterTest, AKilledLaunchIsReportedOnceWithItsBreadcrumbs)
{
    {
        auto first = launch();
        first->start(client());
        // Adds the scene:background breadcrumb that ends the expected detail below.
        first->handleDidResignActive();
    } // killed: no will-terminate
    // Gives the two launches different start times, so the 08:00:00 in the report can only be that
    // of the first.
    m_clock.advance(60'000);
    auto second = launch();
    second->start(client());
    ASSERT_TRUE(test::waitUntil([&] { return m_reports.size() == 1; }));
    const QJsonObject report = m_reports.first();
    EXPECT_EQ(report.value("kind"), "unclean_exit");
    EXPECT_EQ(report.value("build"), "mac-1.0+7");
    EXPECT_EQ(report.value("detail").toString(),
              "unclean_exit launch=2027-01-15T08:00:00Z build=mac-1.0+7 os=Debian 12 device=mac\n"
              "breadcrumbs=screen:home > scene:active > scene:background");
    EXPECT_TRUE(newLaunchContext()->pendingUncleanMarkers().isEmpty());
    // A sign-in change starts it again: no new marker, nothing reported again.
    const QDateTime startedAt = second->launchContext().currentLaunchMarker()->startedAt;
    // The clock moves before the second start(), so a marker written anew would show a later
    // startedAt.
    m_clock.advance(1000);
    second->start(client());
    EXPECT_EQ(second->launchContext().currentLaunchMarker()->startedAt, startedAt);
    second->handleWillTerminate();
    EXPECT_FALSE(newLaunchContext()->currentLaunchMarker());

    auto third = launch();
    third->start(client());
    // Waits for a whole flush to finish, so a report queued by mistake would have arrived before
    // the count is checked.
    test::runTask(third->outbox()->flush());
    EXPECT_EQ(m_reports.size(), 1);
}

TEST_F(MacCrashReporterTest, AnotherBuildReportsReplacedByUpdate)
{
    {
        auto first = launch("mac-1.0+7");
        first->start(client());
    }
    // The marker left behind names mac-1.0+7 while this launch runs mac-1.1+8, and that difference
    // decides the kind.
    auto second = launch("mac-1.1+8");
    second->start(client());
    ASSERT_TRUE(test::waitUntil([&] { return m_reports.size() == 1; }));
    EXPECT_EQ(m_reports.first().value("kind"), "replaced_by_update");
    EXPECT_EQ(m_reports.first().value("build"), "mac-1.0+7");
}

TEST_F(MacCrashReporterTest, AReportTheDiskRefusesKeepsItsMarkerPending)
{
    {
        auto first = launch();
        first->start(client());
    }
    // The outbox folder cannot be made: a file sits where it should be.
    m_outboxOverride = m_dir.filePath("blocked/crash-pending");
    QDir().mkpath(m_dir.filePath("blocked"));
    // A plain file at the folder's path makes creating the folder fail, whatever rights the test
    // runs with.
    QFile blocker(m_outboxOverride);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        auto second = launch();
        second->start(client());
        // The marker is the last trace of the killed launch while its report cannot be stored, so
        // dropping it here would lose the report.
        EXPECT_EQ(newLaunchContext()->pendingUncleanMarkers().size(), 1);
        // A clean end clears the second launch's own marker but leaves the pending one, so the
        // third launch has exactly one report to send.
        second->handleWillTerminate();
    }
    m_outboxOverride.clear();
    auto third = launch();
    third->start(client());
    ASSERT_TRUE(test::waitUntil([&] { return m_reports.size() == 1; }));
    EXPECT_EQ(m_reports.first().value("kind"), "unclean_exit");
    EXPECT_TRUE(newLaunchContext()->pendingUncleanMarkers().isEmpty());
}

TEST_F(MacCrashReporterTest, OperationalErrorsQueueAndFlushUnderTheThrottle)
{
    auto reporter = launch();
    reporter->start(client());
    reporter->reportOperationalError("Dock icon refresh failed: no icon");
    // Waiting for the flush to end as well lets the loop below begin from an idle reporter.
    ASSERT_TRUE(test::waitUntil([&] { return m_reports.size() == 1 && !reporter->isFlushing(); }));
    EXPECT_EQ(m_reports.first().value("kind"), "error");
    EXPECT_EQ(m_reports.first().value("detail"), "Dock icon refresh failed: no icon");
    // With the report above, 13 are made. Ten go out and three stay in the outbox, and since the
    // clock stands still, no time passes that could ease the throttle.
    for (int i = 0; i < 12; ++i) reporter->reportOperationalError(QStringLiteral("failure %1").arg(i));
    // Reports accepted while a flush runs go out in the pass right after it.
    ASSERT_TRUE(test::waitUntil([&] { return m_reports.size() == 10 && !reporter->isFlushing(); }));
    EXPECT_EQ(m_reports.size(), 10);
    EXPECT_EQ(queuedFiles(), 3) << "throttled reports stay for a later flush";
}

TEST_F(MacCrashReporterTest, ACrashDeliveredTwiceIsQueuedOnceWithTheLaunchItEnded)
{
    {
        auto first = launch();
        first->start(client());
        // The last breadcrumb of this launch, which the crash detail has to end with.
        first->launchContext().record("session", "opened", m_clock.now());
    }
    // The crash falls 30 seconds into the first launch and 90 seconds before the second, so it
    // belongs to the first launch's marker.
    const QDateTime crashedAt = m_clock.now().addSecs(30);
    m_clock.advance(120'000);
    // The busy answer stands until clearScripts() below, so reports stay queued and the files can
    // be counted.
    server().script("POST", "/api/app-log", SimResponse::error(503, "busy"), -1);
    {
        auto second = launch();
        second->start(client());
        second->didReceive({crashPayload(crashedAt)});
        second->didReceive({crashPayload(crashedAt)});
        // Lets work queued by the calls above begin, so that the wait does not look at
        // isFlushing() too early.
        QCoreApplication::processEvents();
        ASSERT_TRUE(test::waitUntil([&] { return !second->isFlushing(); }));
        EXPECT_EQ(queuedFiles(), 2); // the unclean exit and one crash
        EXPECT_TRUE(m_reports.isEmpty());
    }
    server().clearScripts();
    // A later launch gets the same diagnostic again among its past payloads.
    auto third = launch();
    // The second launch was also dropped without a clean end and leaves a marker of its own, so
    // the checks below count crash reports and not the total.
    third->start(client());
    third->didReceive({crashPayload(crashedAt)});
    // An empty folder alone is not enough; the flush has to be over too before the reports are
    // compared.
    ASSERT_TRUE(test::waitUntil([&] { return queuedFiles() == 0 && !third->isFlushing(); }));
    EXPECT_EQ(reportKinds().count("crash"), 1) << reportKinds().join(",").toStdString();
    const QString detail = m_reports.at(reportKinds().indexOf("crash")).value("detail").toString();
    // A missing exception type is written as a question mark. The opening brace begins the stack
    // summary, and the marker's text follows after it.
    EXPECT_TRUE(detail.startsWith("signal=11 exceptionType=? os=Debian 12 build=7\ntermination=Namespace SIGNAL, Code 11\n{"))
        << detail.toStdString();
    EXPECT_TRUE(detail.contains("\"binaryName\":\"tolvane-desktop\"")) << detail.toStdString();
    EXPECT_TRUE(detail.contains("\nunclean_exit launch=2027-01-15T08:00:00Z")) << detail.toStdString();
    EXPECT_TRUE(detail.endsWith("session:opened")) << detail.toStdString();
    // The build comes in the form the launch marker uses, while the diagnostic itself carries just
    // 7.
    EXPECT_EQ(m_reports.at(reportKinds().indexOf("crash")).value("build"), "mac-1.0+7");
}

TEST_F(MacCrashReporterTest, HangsAndCpuExceptionsAndUnreadableStacks)
{
    auto reporter = launch();
    reporter->start(client());
    DiagnosticPayload p;
    p.timeStampBegin = p.timeStampEnd = m_clock.now();
    p.hangs.append(HangDiagnostic{{"Debian 12", "1.0", "7"}, 2300, R"({"callStacks":[]})"});
    p.cpuExceptions.append(CPUExceptionDiagnostic{{"Debian 12", "1.0", "7"}, 9000, 12000, "{}"});
    CrashDiagnostic bad;
    bad.metadata = {"Debian 12", "1.0", "7"};
    // A stack that cannot be parsed must not cost the report: it still goes out, with a fixed word
    // in place of the summary.
    bad.callStackTree = "not json";
    p.crashes.append(bad);
    reporter->didReceive({p});
    ASSERT_TRUE(test::waitUntil([&] { return m_reports.size() == 3; }));
    // The crash comes first although it was appended last, so the order follows the kinds and not
    // the order of filling the payload.
    EXPECT_EQ(reportKinds(), (QStringList{"crash", "hang_error", "cpu_exception"}));
    EXPECT_EQ(m_reports[0].value("detail").toString(), "signal=? exceptionType=? os=Debian 12 build=7\nstackSummaryUnavailable");
    EXPECT_TRUE(m_reports[1].value("detail").toString().startsWith("hangMs=2300 build=1.0 (7) os=Debian 12\n"));
    EXPECT_TRUE(m_reports[2].value("detail").toString().startsWith("cpu_exceptionMs=9000 build=1.0 (7) os=Debian 12 sampledMs=12000\n"));
}

TEST_F(MacCrashReporterTest, PowerOffClearsAndReArmsAfterFiveSecondsOrOnActivation)
{
    auto reporter = launch();
    reporter->start(client());
    m_powerOff.fire();
    EXPECT_FALSE(reporter->launchContext().currentLaunchMarker());
    // Changed while the re-arm is pending, so the scene:background below shows that the state is
    // read when the marker is written, not at power-off.
    m_active = false;
    // 4999 ms is one short of the five seconds, and the single millisecond below reaches them.
    m_clock.advance(4999);
    EXPECT_FALSE(reporter->launchContext().currentLaunchMarker());
    m_clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return reporter->launchContext().currentLaunchMarker().has_value(); }));
    EXPECT_EQ(reporter->launchContext().currentLaunchMarker()->breadcrumbs, (QStringList{"screen:home", "scene:background"}));
    // The new marker starts at the re-arm, five seconds after the launch, and carries none of the
    // old start time.
    EXPECT_EQ(reporter->launchContext().currentLaunchMarker()->startedAt, m_clock.now());

    // Activation inside the five seconds re-arms at once and drops the delayed re-arm.
    m_powerOff.fire();
    m_clock.advance(1000);
    reporter->handleDidBecomeActive();
    ASSERT_TRUE(reporter->launchContext().currentLaunchMarker());
    // m_active is still false here, so scene:active comes from the activation call itself.
    EXPECT_EQ(reporter->launchContext().currentLaunchMarker()->breadcrumbs, (QStringList{"screen:home", "scene:active"}));
    EXPECT_FALSE(reporter->hasPendingRearm());
    const QDateTime armedAt = reporter->launchContext().currentLaunchMarker()->startedAt;
    // Well past the dropped re-arm's due time. Had it survived, it would have written a marker
    // with a later startedAt.
    m_clock.advance(10'000);
    EXPECT_EQ(reporter->launchContext().currentLaunchMarker()->startedAt, armedAt);

    // Power-off followed by quit: nothing comes back.
    m_powerOff.fire();
    reporter->handleWillTerminate();
    m_clock.advance(10'000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(reporter->launchContext().currentLaunchMarker());
    // After termination a direct request is refused as well, so no later caller can bring the
    // marker back.
    EXPECT_FALSE(reporter->rearmIfNeeded(true));
}

TEST_F(MacCrashReporterTest, SigtermClearsArmsTheFallbackAndDrainsOnce)
{
    auto reporter = launch();
    reporter->start(client());
    // Leaves a delayed re-arm pending when the SIGTERM work begins, which is the case the last
    // check needs.
    m_powerOff.fire();
    int fallbacks = 0;
    reporter->handleSigterm([&] { ++fallbacks; });
    EXPECT_TRUE(reporter->isTerminating());
    // The callback and the drain have each run once by the time handleSigterm() returns.
    EXPECT_EQ(fallbacks, 1);
    EXPECT_EQ(m_drains, 1);
    EXPECT_FALSE(newLaunchContext()->currentLaunchMarker());
    // Six seconds pass the due time of the re-arm.
    m_clock.advance(6000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(newLaunchContext()->currentLaunchMarker()) << "no re-arm once terminating";
}

TEST(MacCrashReporterText, MarkerDetailTopFramesAndExceptionDetail)
{
    // With no breadcrumbs the detail still has its second line, ending right after the equals
    // sign.
    const CrashLaunchMarker m{QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC), "b", "os", "mac", {}, {}, false, {}};
    EXPECT_EQ(MacCrashReporter::markerDetail(m, "exit_while_inactive"),
              "exit_while_inactive launch=2027-01-15T08:00:00Z build=b os=os device=mac\nbreadcrumbs=");
    // The nested frames have a missing name, a text as offset and a number as name. Such values
    // become question marks and the frame keeps its place, so the depth of the stack stays
    // visible.
    const QByteArray tree = R"({"callStacks":[{"callStackRootFrames":[{"binaryName":"a","offsetIntoBinaryTextSegment":12,
        "subFrames":[{"offsetIntoBinaryTextSegment":"x"},{"binaryName":7}]}]}]})";
    EXPECT_EQ(MacCrashReporter::topFrameNames(tree), (QStringList{"a+12", "?+?", "?+?"}));
    // Valid JSON of another shape, an array at the top, gives an empty list.
    EXPECT_TRUE(MacCrashReporter::topFrameNames("[]").isEmpty());
    QStringList stack;
    for (int i = 0; i < 40; ++i) stack.append(QStringLiteral("frame %1").arg(i));
    const QString detail = MacCrashReporter::exceptionDetail("std::runtime_error", std::nullopt, stack);
    EXPECT_TRUE(detail.startsWith("uncaught std::runtime_error: ?\nframe 0\n"));
    // Of the 40 frames the first 30 are kept: the heading and 30 frames make 31 lines, hence 30
    // newlines, and the last is frame 29.
    EXPECT_EQ(detail.count('\n'), 30);
    EXPECT_TRUE(detail.endsWith("frame 29"));
}
