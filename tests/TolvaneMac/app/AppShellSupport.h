#pragma once
// A desktop application object against the stand-in server for the app
// shell's tests: a fresh session state (in-memory keychain, empty cookie
// cache, no signed-out flag, the server's address stored), fakes of every
// platform service, a manual clock, a tmux listing and launch services that
// only record what they were asked.

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneMac/app/DesktopContext.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/telemetry/InteractionTelemetry.h"
#include "homesim/DemoFleet.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace tolvane::test {

inline constexpr const char* kShellDemoPassword = "shell-demo-pw";

/// A keychain that keeps nothing: every write is refused.
class RefusingKeychain final : public KeychainBacking {
public:
    std::optional<QByteArray> read(const QString&, const QString&) override { return std::nullopt; }
    bool write(const QString&, const QString&, const QByteArray&) override { return false; }
    bool remove(const QString&, const QString&) override { return true; }
};

/// What the launch services and account hooks were asked.
struct ShellRecord {
    int reporterStarts = 0;
    int iconRefreshes = 0;
    int notifierStarts = 0;
    int notifierStops = 0;
    int serverResolves = 0;
    int catalogueRefreshes = 0;
    int signedOutCleanups = 0;
    int signedInHooks = 0;
    QStringList adopted;
    QStringList left;
    int prefetchStarts = 0;
    int prefetchStops = 0;
    QStringList prefetchAdopted;
    int monitorInstalls = 0;
};

class AppShellTest : public HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        homesim::DemoFleet(QString::fromLatin1(kShellDemoPassword)).install(server());
        backing = std::make_shared<KeychainMemoryBacking>();
        KeychainBacking::setSystem(backing);
        resetSession();
        Preferences().setValue(QString::fromLatin1(ServerConfig::baseURLDefaultsKey), baseUrl().toString());
        Preferences().remove(QStringLiteral("tolvane.rememberDevice"));
        record = std::make_shared<ShellRecord>();
    }
    void TearDown() override
    {
        app.reset();
        flushDeferredDeletes();
        telemetry.reset();
        context.reset();
        flushDeferredDeletes();
        resetSession();
        Preferences().remove(QString::fromLatin1(ServerConfig::baseURLDefaultsKey));
        Preferences().remove(QStringLiteral("tolvane.rememberDevice"));
        KeychainBacking::setSystem(nullptr);
        HomesimTest::TearDown();
    }
    static void resetSession()
    {
        SessionCookieCache::write(std::nullopt);
        FleetAPI::forgetListenerToken();
        Preferences().remove(QString::fromLatin1(FleetAPI::signedOutKey));
    }
    /// Widgets a closed window handed to `deleteLater` go now, while the
    /// context they read is still there: left pending, they would outlive it
    /// and the application, and a late network answer would reach them.
    static void flushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    /// As if the process started again: nothing but the keychain and settings remain.
    void restartProcess()
    {
        app.reset();
        flushDeferredDeletes();
        context.reset();
        SessionCookieCache::write(std::nullopt);
    }

    void makeContext()
    {
        fake = fakePlatform();
        if (scriptedDictation) useFakeDictation(fake);
        AppContext::Parts parts{FleetAPI::makeClient(false)};
        parts.clock = &clock;
        parts.appearance = &appearance;
        parts.recorder = recorder ? recorder : &InteractionRecorder::shared();
        parts.catalog = &HarnessCatalogStore::shared();
        // Clients of the configured server, made per use as the application does.
        DesktopContext::connectToConfiguredServer(parts, outbox.path(), &clock);
        parts.platform = std::move(fake.services);
        parts.instantLoad = InstantLoadStore::create(copies.path());
        parts.settingsStatusFile = settingsStatusFile;
        context = std::make_unique<AppContext>(std::move(parts));
    }

    TolvaneMacApp::Options recordingOptions(QStringList arguments = {})
    {
        TolvaneMacApp::Options options;
        options.arguments = std::move(arguments);
        const std::shared_ptr<ShellRecord> r = record;
        options.launch.startReporter = [r](LaunchTask::ClientFactory) { ++r->reporterStarts; };
        options.launch.refreshIconCache = [r] { ++r->iconRefreshes; };
        options.launch.startNotifier = [r](LaunchTask::ClientFactory) { ++r->notifierStarts; };
        options.launch.stopNotifier = [r] { ++r->notifierStops; };
        options.launch.resolveServerAfterReadiness = [r]() -> QCoro::Task<void> {
            ++r->serverResolves;
            co_return;
        };
        options.launch.refreshCatalogue = [r]() -> QCoro::Task<void> {
            ++r->catalogueRefreshes;
            co_return;
        };
        options.account.signedOut = [r] { ++r->signedOutCleanups; };
        options.account.signedIn = [r] { ++r->signedInHooks; };
        options.account.adopt = [r](const QString& account) { r->adopted.append(account); };
        options.account.leftAccount = [r](const QString& account) { r->left.append(account); };
        options.prefetch.start = [r](APIClient) { ++r->prefetchStarts; };
        options.prefetch.stop = [r] { ++r->prefetchStops; };
        options.prefetch.adopt = [r](QString account) { r->prefetchAdopted.append(account); };
        options.registryLoaded = [] { return true; };
        options.installInteractionMonitor = [r] { ++r->monitorInstalls; };
        // As `main` does: clicks, keys, hangs and typing reach the context's recorder.
        if (realTelemetry) {
            options.installInteractionMonitor = [this, r] {
                ++r->monitorInstalls;
                telemetry = std::make_unique<InteractionTelemetry>(*context);
                telemetry->start();
            };
        }
        options.listSessions = []() -> QCoro::Task<TmuxListResult> {
            TmuxListResult result;
            result.success = true;
            co_return result;
        };
        return options;
    }

    TolvaneMacApp& makeApp(QStringList arguments = {})
    {
        if (!context) makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions(std::move(arguments)));
        return *app;
    }

    /// Signs in on the server directly and keeps the cookie as a sign-in would.
    void storeDemoSession(bool remember)
    {
        const QByteArray pair = signInToDemo(QString::fromLatin1(kShellDemoPassword));
        ASSERT_FALSE(pair.isEmpty());
        FleetAPI::storeSession(QString::fromLatin1(pair.mid(pair.indexOf('=') + 1)), remember);
    }

    ManualClock clock;
    /// The interaction recorder of the next context (none: the shared one).
    InteractionRecorder* recorder = nullptr;
    /// The application installs the real interaction telemetry (`telemetry`) when it begins.
    bool realTelemetry = false;
    std::unique_ptr<InteractionTelemetry> telemetry;
    /// Chats dictate through scripted speech drivers (`fake.dictation`) instead of the stand-in.
    bool scriptedDictation = false;
    Appearance appearance;
    QTemporaryDir outbox;
    QTemporaryDir copies;
    /// The settings status copy's file of the next context (none: memory only).
    std::optional<QString> settingsStatusFile;
    FakePlatform fake;
    std::shared_ptr<KeychainMemoryBacking> backing;
    std::shared_ptr<ShellRecord> record;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TolvaneMacApp> app;
};

/// The demo fleet's backup id that the conversation's backup links name.
inline const QString demoBackupID = QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");

} // namespace tolvane::test
