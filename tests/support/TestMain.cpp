// Test entry point: one application object (a QApplication, offscreen, for
// suites with widgets; a QCoreApplication below the UI layer), test-mode
// standard paths and a temporary settings scope, then GoogleTest.
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/attachments/VideoTranscoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#ifdef TOLVANE_TEST_WEB
#include "TolvaneKit/web/WebEngineStartup.h"
#include "TolvaneKit/web/WebViewsProvider.h"
#endif
#ifdef TOLVANE_TEST_WIDGETS
#include <QtWidgets/QApplication>
#else
#include <QtCore/QCoreApplication>
#endif

namespace {

// What the process was doing when it crashed, for the crash note below.
char g_phase[512] = "before the first test";

void setPhase(const char* text)
{
    std::strncpy(g_phase, text, sizeof g_phase - 1);
    g_phase[sizeof g_phase - 1] = '\0';
}

/// Records the running test, so a crash names it even when the runner only
/// says the process died.
class PhaseListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        const std::string name = std::string("in ") + info.test_suite_name() + "." + info.name();
        setPhase(name.c_str());
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        const std::string name = std::string("after ") + info.test_suite_name() + "." + info.name();
        setPhase(name.c_str());
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { setPhase("after the last test, while shutting down"); }
};

void writeText(const char* text) { [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, std::strlen(text)); }

/// Prints the signal, the phase and the stack, then dies of the same signal.
[[maybe_unused]] void crashNote(int signal)
{
    writeText("\n*** crashed with signal ");
    writeText(signal == SIGSEGV ? "SIGSEGV" : signal == SIGABRT ? "SIGABRT" : signal == SIGBUS ? "SIGBUS" : "SIGFPE");
    writeText(" ");
    writeText(g_phase);
    writeText(" ***\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

/// Stops the process when one test runs longer than its limit, naming it.
/// Where CTest runs a whole suite in one process its time-out covers the
/// suite; this keeps each test to the limit it had in a process of its own.
class TestWatchdog : public ::testing::EmptyTestEventListener {
public:
    explicit TestWatchdog(std::chrono::seconds limit)
        : m_limit(limit)
        , m_thread([this] { watch(); })
    {
    }
    ~TestWatchdog() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    TestWatchdog(const TestWatchdog&) = delete;
    TestWatchdog& operator=(const TestWatchdog&) = delete;

private:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_deadline = std::chrono::steady_clock::now() + m_limit;
            m_running = true;
            ++m_started;
        }
        m_changed.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_running = false;
        }
        m_changed.notify_all();
    }
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_running) {
                m_changed.wait(lock);
                continue;
            }
            const unsigned long started = m_started;
            if (m_changed.wait_until(lock, m_deadline, [&] { return m_quit || !m_running || m_started != started; }))
                continue;
            const std::string note = "\n*** the test ran past its limit of " + std::to_string(m_limit.count()) + " s ***";
            writeText(note.c_str());
            std::abort(); // the crash note names the test and prints the stack
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_running = false;
    bool m_quit = false;
    unsigned long m_started = 0;
    std::thread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers print their own, better reports.
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) std::signal(signal, crashNote);
#endif
#ifdef TOLVANE_TEST_WEB
    tolvane::WebEngineStartup::prepareBeforeApplication();
    tolvane::provideWebViews();
#endif
#ifdef TOLVANE_TEST_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // Login shells started by the tests (terminal attach) read their start-up
    // files from HOME; a fresh home keeps the machine's own profile, and any
    // lock it may leave behind, out of every test.
    QTemporaryDir homeDir;
    qputenv("HOME", homeDir.path().toLocal8Bit());
    // The test runner hosts this process: failure reports of the code under
    // test stay local unless a test turns them back on.
    qputenv("TOLVANE_TEST_HOST", "1");
    QCoreApplication::setOrganizationName(QStringLiteral("TolvaneTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-tests"));
    QStandardPaths::setTestModeEnabled(true);
    // Videos are shrunk by the desktop's FFmpeg module, where its build put it.
    tolvane::VideoTranscoder::setModuleFolder(QStringLiteral(TOLVANE_MEDIA_MODULE_DIR));
    QTemporaryDir settingsDir;
    tolvane::Preferences::setUserFolder(settingsDir.path());
    // Scheduled desktop update checks stay off unless a test turns them on,
    // so a launch does not ask every test's server for a release.
    tolvane::Preferences().setValue(QStringLiteral("tolvane.desktopUpdate.automatic"), false);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest* const unit = ::testing::UnitTest::GetInstance();
    unit->listeners().Append(new PhaseListener);
    // TOLVANE_TEST_TIMEOUT: seconds one test may take (CTest's suite entries).
    std::unique_ptr<TestWatchdog> watchdog;
    if (const int limit = qEnvironmentVariableIntValue("TOLVANE_TEST_TIMEOUT"); limit > 0)
        watchdog = std::make_unique<TestWatchdog>(std::chrono::seconds(limit));
    if (watchdog) unit->listeners().Append(watchdog.get());
    int result = RUN_ALL_TESTS();
    if (watchdog) unit->listeners().Release(watchdog.get());
    watchdog.reset();
    tolvane::Preferences::syncShared();
    // TOLVANE_TEST_SKIP_STATUS: the status for a run whose every test was
    // skipped, so CTest reports a suite entry that ran nothing as skipped.
    if (const int skipStatus = qEnvironmentVariableIntValue("TOLVANE_TEST_SKIP_STATUS");
        skipStatus > 0 && result == 0 && unit->test_to_run_count() > 0 && unit->skipped_test_count() == unit->test_to_run_count())
        result = skipStatus;
    return result;
}
