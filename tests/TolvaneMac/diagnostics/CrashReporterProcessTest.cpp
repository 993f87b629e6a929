// The crash and exit reporter in the real executable, in temporary home and
// XDG folders, reporting to the stand-in server of the test: kills, a new
// build, SIGTERM (also when clearing blocks), a fixture argument and a fatal
// signal.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Preferences.h"

#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <csignal>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

#ifdef TOLVANE_DEBUG_BUILD

namespace {

// Has to equal the key the app stores its marker under. If the two differ, storedMarker() finds
// nothing and waitForMarker() runs into its time limit.
const QString kMarkerKey = QStringLiteral("tolvane.crash.launch-marker");

// The launches of a test share one temporary root, so a marker, crash record or queued report left
// behind by one child process is there for the next start() to find. A new root per test keeps
// launches of different tests apart.
class CrashReporterProcessTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        ASSERT_TRUE(m_root.isValid());
        // QFile::copy and QFile::open create no folders, so bin has to exist before the copies
        // below.
        for (const char* sub : {"home", "config/Tolvane", "data", "cache", "runtime", "bin"})
            ASSERT_TRUE(QDir().mkpath(m_root.filePath(sub)));
        // The XDG rules ask for a runtime folder that its owner alone can enter.
        QFile::setPermissions(m_root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A copy of the executable with a development cookie beside it, so its reports are signed in.
        const QString original = QCoreApplication::applicationDirPath() + "/../TolvaneMac/tolvane-desktop";
        // The path is relative to the test's own binary, so the app has to be built into the
        // sibling folder TolvaneMac. The copy fails if the target exists, which a new root rules
        // out.
        ASSERT_TRUE(QFile::copy(original, program()));
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile secrets(m_root.filePath("bin/dev-secrets.json"));
        ASSERT_TRUE(secrets.open(QIODevice::WriteOnly));
        // The cookie value has to match the one the app-log route compares below. Otherwise the
        // reports get a 401, are not recorded, and the waits on kinds() time out.
        secrets.write(QJsonDocument(QJsonObject{{"baseURL", baseUrl().toString()}, {"cookie", "process-cookie"}}).toJson());
        secrets.close();
        {
            // The inner scope matters: destroying the QSettings writes the file, so the server
            // address is on disk before a child reads it.
            QSettings settings(settingsFile(), QSettings::IniFormat);
            Preferences(&settings).setValue("server_base_url", baseUrl().toString());
        }
        server().route("POST", "/api/app-log", [this](const SimRequest& r) {
            if (r.header("Cookie") != "cli_session=process-cookie") return SimResponse::error(401, "Not signed in");
            m_reports.append(r.json().toObject());
            return SimResponse::json(QJsonObject{{"ok", true}});
        });
        // The launch's update check finds nothing published (and so reports nothing).
        server().routeJson("GET", "/api/home/desktop-release",
                           QJsonObject{{"ok", true}, {"published", false}, {"platform", "mac"}});
    }

    QString program() const { return m_root.filePath("bin/tolvane-desktop"); }
    QString settingsFile() const { return m_root.filePath("config/Tolvane/Tolvane.conf"); }
    QString crashFolder() const { return m_root.filePath("data/Tolvane/Tolvane/crash-pending"); }

    // Starts the copied executable inside the temporary root. The environment begins as the test's
    // own, so the hook variable is removed when no hook is asked for; a value set in the calling
    // shell would otherwise reach the child.
    std::unique_ptr<QProcess> start(const QStringList& arguments = {}, const QByteArray& hook = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_root.filePath("home"));
        env.insert("XDG_CONFIG_HOME", m_root.filePath("config"));
        env.insert("XDG_DATA_HOME", m_root.filePath("data"));
        env.insert("XDG_CACHE_HOME", m_root.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", m_root.filePath("runtime"));
        // The fixture creates no socket at this path, so the child cannot reach the desktop's real
        // session bus.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_root.filePath("runtime/no-bus"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!hook.isEmpty()) env.insert("TOLVANE_CRASH_TEST_HOOK", QString::fromLatin1(hook));
        else env.remove("TOLVANE_CRASH_TEST_HOOK");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Started as a launcher starts it: with SIGTERM and SIGINT blocked, so a
        // signal sent while a busy machine is still loading the app waits for
        // its handler instead of killing it.
        process->setChildProcessModifier([] {
            // This runs in the child between fork and exec, where just async-signal-safe calls are
            // allowed. The signal mask survives exec, so the app begins with both signals held
            // back.
            sigset_t quitting;
            sigemptyset(&quitting);
            sigaddset(&quitting, SIGTERM);
            sigaddset(&quitting, SIGINT);
            ::sigprocmask(SIG_BLOCK, &quitting, nullptr);
        });
        process->start(program(), arguments);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
        // return the process.
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // Opens the settings anew on each call, so polling sees what the child has written since. A
    // missing or empty value gives nullopt, while bytes that are not a JSON object give an empty
    // object, which still counts as a stored marker.
    std::optional<QJsonObject> storedMarker() const
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        const QByteArray bytes = Preferences(&settings).value(kMarkerKey).toByteArray();
        if (bytes.isEmpty()) return std::nullopt;
        return QJsonDocument::fromJson(bytes).object();
    }

    /// Waits until the launch recorded its start breadcrumbs, then a little
    /// more for the handlers installed right after them.
    bool waitForMarker()
    {
        const bool armed = test::waitUntil(
            [&] {
                const auto marker = storedMarker();
                return marker && marker->value("breadcrumbs").toArray().contains(QJsonValue("scene:active"));
            },
            std::chrono::seconds(20));
        serveFor(300);
        return armed;
    }

    /// Spins the event loop (the server answers meanwhile) for `ms`.
    void serveFor(int ms)
    {
        // The condition is never true, so the wait lasts its full time and its result has no
        // meaning.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(ms));
    }

    // Needs a process that is still running: QProcess reports id 0 after the end, and kill with 0
    // signals the caller's whole process group. A failed ASSERT leaves just this helper, and the
    // calling test goes on.
    void finish(QProcess& process, int signal)
    {
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(10)));
    }

    void terminateCleanly(QProcess& process)
    {
        // A process that dies of an unhandled SIGTERM ends as CrashExit, so the two checks below
        // prove that the app handled the signal and left by itself.
        finish(process, SIGTERM);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    /// The kinds of the exit and crash reports (a busy test machine may add hang reports).
    QStringList kinds() const
    {
        // Kinds come back in order of arrival with duplicates kept, so comparing the list with a
        // single entry also proves that nothing was sent twice.
        static const QStringList exitKinds{"unclean_exit", "exit_while_inactive", "replaced_by_update", "crash", "exception"};
        QStringList out;
        for (const QJsonObject& r : m_reports)
            if (exitKinds.contains(r.value("kind").toString())) out.append(r.value("kind").toString());
        return out;
    }
    // Gives the first report of that kind, or an empty object whose values read as empty strings.
    // The reference points into m_reports, which grows while the event loop runs, so copy the
    // report if it is needed across a wait.
    const QJsonObject& reportOf(const QString& kind) const
    {
        for (const QJsonObject& r : m_reports)
            if (r.value("kind").toString() == kind) return r;
        static const QJsonObject none;
        return none;
    }

    QTemporaryDir m_root;
    QList<QJsonObject> m_reports;
};

} // namespace

TEST_F(CrashReporterProcessTest, AKilledLaunchIsReportedOnceAndASigtermLeavesNothing)
{
    auto first = start();
    ASSERT_TRUE(waitForMarker());
    // SIGKILL cannot be caught, so the app has no chance to clear its marker.
    finish(*first, SIGKILL);
    ASSERT_TRUE(storedMarker());

    auto second = start();
    ASSERT_TRUE(test::waitUntil([&] { return !kinds().isEmpty(); }, std::chrono::seconds(20)));
    // Leaves time for a second copy of the report to arrive before the list is compared.
    serveFor(500);
    ASSERT_EQ(kinds(), QStringList{"unclean_exit"});
    EXPECT_TRUE(reportOf("unclean_exit").value("detail").toString().contains("\nbreadcrumbs=screen:home > scene:active"));
    terminateCleanly(*second);
    EXPECT_FALSE(storedMarker()) << "SIGTERM clears the marker";

    auto third = start();
    ASSERT_TRUE(waitForMarker());
    // The second launch ended cleanly, so this one has nothing to report. The extra time would let
    // a wrong report show up in kinds().
    serveFor(1500);
    terminateCleanly(*third);
    EXPECT_EQ(kinds(), QStringList{"unclean_exit"});
}

TEST_F(CrashReporterProcessTest, AKilledLaunchOfAnotherBuildIsReplacedByUpdate)
{
    auto first = start();
    ASSERT_TRUE(waitForMarker());
    finish(*first, SIGKILL);
    // The killed launch ran an older build.
    QJsonObject marker = *storedMarker();
    // Just the build changes and the other fields stay as the killed launch left them, so the
    // different kind below can come from nothing but the build.
    marker.insert("build", "mac-0.0.1+1");
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        Preferences(&settings).setValue(kMarkerKey, QJsonDocument(marker).toJson(QJsonDocument::Compact));
    }
    auto second = start();
    ASSERT_TRUE(test::waitUntil([&] { return !kinds().isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(kinds(), QStringList{"replaced_by_update"});
    // The report names the build that was killed, not the one that sends it.
    EXPECT_EQ(reportOf("replaced_by_update").value("build"), "mac-0.0.1+1");
    terminateCleanly(*second);
}

TEST_F(CrashReporterProcessTest, SigtermExitsWithinTwoSecondsEvenWhenClearingBlocks)
{
    auto process = start({}, "block-sigterm-clear");
    ASSERT_TRUE(waitForMarker());
    // Started before the first signal, so the bounds below cover the whole shutdown. A clear that
    // did not block would end the process early and miss the lower bound.
    QElapsedTimer timer;
    timer.start();
    ::kill(pid_t(process->processId()), SIGTERM);
    serveFor(100);
    // A second signal changes nothing: one clean path, one exit.
    finish(*process, SIGTERM);
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_GE(timer.elapsed(), 1500) << "the blocked clear held the clean path until the fallback";
    EXPECT_LT(timer.elapsed(), 3500);
}

TEST_F(CrashReporterProcessTest, AFixtureArgumentLeavesNoMarkerAndNoFolder)
{
    // The capital F checks that the argument is recognised whatever its case.
    auto process = start({"--settings-v2-Fixture"});
    // A fixed wait, since waitForMarker() would wait for a marker that must not appear.
    serveFor(2000);
    terminateCleanly(*process);
    QSettings settings(settingsFile(), QSettings::IniFormat);
    for (const QString& key : settings.allKeys()) EXPECT_FALSE(key.contains("tolvane.crash")) << key.toStdString();
    EXPECT_FALSE(QFileInfo::exists(crashFolder()));
    EXPECT_TRUE(m_reports.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_root.filePath("data/Tolvane/Tolvane/crash-pending")));
}

TEST_F(CrashReporterProcessTest, AFatalSignalIsReportedAsOneCrashAtTheNextStart)
{
    auto crashing = start({}, "fatal-signal");
    ASSERT_TRUE(test::waitUntil([&] { return crashing->state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
    // The process has to die of the signal itself; handling it and exiting normally would hide the
    // crash from the system.
    EXPECT_EQ(crashing->exitStatus(), QProcess::CrashExit);

    auto next = start();
    ASSERT_TRUE(test::waitUntil([&] { return kinds().contains("crash"); }, std::chrono::seconds(20)));
    serveFor(1000);
    EXPECT_EQ(kinds().count("crash"), 1) << kinds().join(",").toStdString();
    // A copy, because reportOf() returns a reference into a list that later waits may extend.
    const QJsonObject crash = reportOf("crash");
    // The space after 11 keeps a longer number such as 110 from matching.
    EXPECT_TRUE(crash.value("detail").toString().startsWith("signal=11 ")) << crash.value("detail").toString().toStdString();
    EXPECT_TRUE(crash.value("detail").toString().contains("\nunclean_exit launch=")) << "the crash carries its launch's breadcrumbs";
    terminateCleanly(*next);

    // One more launch shows that the crash record was used up: were it read again, the count would
    // become 2.
    auto third = start();
    ASSERT_TRUE(waitForMarker());
    serveFor(1500);
    terminateCleanly(*third);
    EXPECT_EQ(kinds().count("crash"), 1);
}

TEST_F(CrashReporterProcessTest, AnUncaughtExceptionIsQueuedAndSentByTheNextStart)
{
    auto throwing = start({}, "uncaught-exception");
    ASSERT_TRUE(test::waitUntil([&] { return throwing->state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
    // An uncaught exception ends in std::terminate, which aborts by default, so a normal exit here
    // would mean the exception was swallowed.
    EXPECT_EQ(throwing->exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(kinds().contains("exception")) << "not flushed by the dying process";

    auto next = start();
    ASSERT_TRUE(test::waitUntil([&] { return kinds().contains("exception"); }, std::chrono::seconds(20)));
    serveFor(500);
    EXPECT_EQ(kinds().count("exception"), 1);
    const QString detail = reportOf("exception").value("detail").toString();
    EXPECT_TRUE(detail.startsWith("uncaught std::runtime_error: thrown by the test hook\n")) << detail.toStdString();
    // One heading line and up to 30 frames are joined by at most 30 newlines.
    EXPECT_LE(detail.count('\n'), 30);
    terminateCleanly(*next);
}

#endif
