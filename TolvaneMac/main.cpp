// tolvane-desktop: the application entry.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneKit/diagnostics/ConnectionTraceBus.h"
#include "TolvaneKit/components/filterable/FilterableTelemetry.h"
#include "TolvaneKit/core/HeapTuning.h"
#include "TolvaneKit/core/IdleHeapTrim.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/core/StartupWork.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/platform/SingleInstance.h"
#include "TolvaneKit/platform/linux/LocalSocketSingleInstance.h"
#include "TolvaneKit/views/settings/LiveActivityView.h"
#include "TolvaneMac/app/AppIconCacheRefresh.h"
#include "TolvaneMac/app/ConnectionTraceWiring.h"
#include "TolvaneMac/app/DeferredIconStyle.h"
#include "TolvaneMac/app/DemoProfile.h"
#include "TolvaneMac/app/DesktopContext.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/SignalQuit.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/diagnostics/MacCrashReporter.h"
#include "TolvaneMac/services/DesktopServicesLaunch.h"
#include "TolvaneMac/telemetry/InteractionTelemetry.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QFontDatabase>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <utility>

namespace {

/// Sign-out forgets the account's dictation words, sign-in refreshes them and
/// an account change switches to that account's list.
tolvane::TolvaneMacApp::AccountHooks accountHooks(tolvane::AppContext& context)
{
    tolvane::TolvaneMacApp::AccountHooks hooks;
    tolvane::DictationWordsCache* const words = &context.dictationWords();
    tolvane::InteractionRecorder* const recorder = &context.recorder();
    // (The application itself tells the pages identity of a sign-out or an
    // account change.)
    hooks.signedOut = [words] { words->clear(); };
    hooks.adopt = [words](const QString& account) { words->adopt(account); };
    hooks.signedIn = [words, recorder] {
        tolvane::OwnedTask::start(qApp, QStringLiteral("dictation words refresh"),
                                  [words, recorder](tolvane::CancellationToken token) -> QCoro::Task<void> {
                                      auto refreshing = words->refresh(tolvane::FleetAPI::makeClient(false), recorder, token);
                                      co_await std::move(refreshing);
                                  });
    };
    return hooks;
}

/// The working-animation gate learns from the windows whether anything of
/// ours can be seen, and every conversation store the registry makes shares
/// it and the context's clock.
void wireSessionServices(tolvane::AppContext& context)
{
    tolvane::WorkingAnimationGate* const gate = &context.animationGate();
    gate->setActiveProbe([] {
        // Frontmost: while another application is active nothing of ours animates.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) return false;
        const QWindowList windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) {
            return window->isVisible() && window->visibility() != QWindow::Minimized;
        });
    });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, gate, [gate](Qt::ApplicationState state) {
        using Notice = tolvane::WorkingAnimationGate::Notice;
        switch (state) {
        case Qt::ApplicationActive: gate->notice(Notice::becameActive); break;
        case Qt::ApplicationHidden: gate->notice(Notice::hidden); break;
        default: gate->notice(Notice::resignedActive); break;
        }
    });
    tolvane::SessionConversationStore::Services services;
    services.clock = &context.clock();
    services.gate = gate;
    tolvane::SessionConversationWorkspaceRegistry::shared().setFactory(tolvane::SessionConversationStore::factory(services));
}

/// The launch task's services as this build has them. The notifier's hooks
/// are the application object's own (`Options::notifications`).
tolvane::LaunchTask::Hooks launchHooks(tolvane::MacCrashReporter* reporter)
{
    tolvane::LaunchTask::Hooks hooks;
    // The reporter itself starts with the process (its signal handlers and launch
    // marker must not wait for sign-in); each launch run flushes what it queued.
    hooks.startReporter = [reporter](tolvane::LaunchTask::ClientFactory) {
        if (reporter != nullptr && reporter->isEnabled()) reporter->flushSoon();
    };
    hooks.refreshCatalogue = &tolvane::DesktopServicesLaunch::refreshCatalogue;
    hooks.refreshIconCache = [] {
        static bool started = false;
        tolvane::AppIconCacheRefresh::Inputs inputs;
        inputs.bundlePath = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
        inputs.bundleIdentifier = QCoreApplication::organizationDomain();
        inputs.bundleVersion = QStringLiteral(TOLVANE_BUILD_NUMBER);
        inputs.runner = &tolvane::AppIconCacheRefresh::noRunner;
        tolvane::Preferences defaults;
        tolvane::AppIconCacheRefresh::refreshIfNeeded(inputs, defaults, started);
    };
    hooks.resolveServerAfterReadiness = []() -> QCoro::Task<void> {
        tolvane::Preferences defaults;
        auto resolve = tolvane::ServerConfig::resolveBaseURLAfterReadiness(&defaults);
        co_await std::move(resolve);
    };
    return hooks;
}

/// How long the window waits for the demo profile's sign-in before it shows
/// the sign-in screen.
constexpr qint64 kDemoSignInWaitMs = 1500;

/// How long work held for the first screen waits for the rail's first rows
/// once the window is shown.
constexpr int kFirstScreenWaitMs = 1000;

/// Reads the system's font list on a thread of its own while the main thread
/// makes the window (the font configuration is parsed and every font's
/// description read once per process, under the font database's lock): the
/// window's first text finds it ready instead of waiting for it.
void readFontsAhead()
{
    QThread* reading = QThread::create([] { (void)QFontDatabase::families(); });
    QObject::connect(reading, &QThread::finished, reading, &QObject::deleteLater);
    reading->start();
}

} // namespace

int main(int argc, char** argv)
{
    tolvane::HeapTuning::keepFreedMemory();
    // What the first screen does not need waits until it is up (`whenFirstRowsShown` below).
    tolvane::StartupWork::hold();
    // Qt WebEngine is not linked: the web views load as a module the first
    // time a web link opens in the app (views/pages/WebViews.h).
    QApplication app(argc, argv);
    tolvane::DeferredIconStyle::install();
    const tolvane::IdleHeapTrim heapTrim;
    QCoreApplication::setOrganizationName(QStringLiteral("Tolvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tolvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION_DISPLAY));
    tolvane::AppVersionIdentity::setMainInfoDictionary({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral(TOLVANE_VERSION_DISPLAY)},
                                                        {QStringLiteral("CFBundleVersion"), QStringLiteral(TOLVANE_BUILD_NUMBER)}});
    tolvane::ConnectionTraceBus::shared().setAppVersion(tolvane::AppVersionIdentity::current().display());
    tolvane::FilterableTelemetry::installShared();
    // "--interaction-telemetry-fixture[-dark]": the live activity panel on canned lines, alone.
    if (tolvane::LiveActivityFixtureView::wanted(QCoreApplication::arguments())) {
        tolvane::StartupWork::release();
        tolvane::LiveActivityFixtureView fixture(QCoreApplication::arguments());
        fixture.show();
        return app.exec();
    }
    // "--open-url <link>": hand the link to the running app and leave; with
    // none running, this process starts and opens it itself.
    const QStringList given = QCoreApplication::arguments();
    const qsizetype openAt = given.indexOf(QStringLiteral("--open-url"));
    const std::optional<QString> openURL = openAt > 0 && openAt + 1 < given.size() ? std::optional<QString>(given[openAt + 1]) : std::nullopt;
    auto instance = std::make_unique<tolvane::LocalSocketSingleInstance>(
        tolvane::LocalSocketSingleInstance::defaultPath(tolvane::DemoProfile::fromEnvironment(given.mid(1)).has_value()));
    if (openURL && instance->forward(*openURL)) return 0;
    if (openURL && !tolvane::SingleInstance::accepts(*openURL)) return 2;
    readFontsAhead();
    tolvane::SignalQuit signalQuit;
    // Crash and exit reporting.
    tolvane::MacCrashReporter* const reporter = tolvane::DesktopServicesLaunch::start(&app);

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const std::optional<tolvane::DemoProfile::Settings> demo = tolvane::DemoProfile::fromEnvironment(arguments);
    if (demo) tolvane::DemoProfile::prepare(*demo);
    // The demo's cookie lasts one run, so it signs in at each start: the
    // request travels while the context is made, and the window waits for it below.
    std::shared_ptr<tolvane::DemoProfile::SignInStart> signingIn;
    if (demo && tolvane::DemoProfile::signsIn(*demo)) signingIn = tolvane::DemoProfile::beginSignIn(*demo, &app);

    const std::unique_ptr<tolvane::AppContext> context = tolvane::DesktopContext::make();
    if (instance->listen()) context->platform().singleInstance = std::move(instance);
    // Google sign-in in the system browser, its return forwarded by `--open-url`; the demo
    // profile keeps the embedded window over the stand-in server's sign-in page.
    if (!demo) tolvane::GoogleWebAuth::setBrowserOpener(context->platform().urlOpener.get());
    tolvane::TolvaneMacApp::Options options;
    options.arguments = arguments;
    options.launch = launchHooks(reporter);
    // Notifications on this computer: the feed poll runs while signed in.
    options.notifications = true;
    options.account = accountHooks(*context);
    wireSessionServices(*context);
    tolvane::ConnectionTraceWiring::wire(*context);
    // Clicks, keys, hangs and typing latency, from the first window on.
    std::unique_ptr<tolvane::InteractionTelemetry> telemetry;
    options.installInteractionMonitor = [&telemetry, &context] {
        telemetry = std::make_unique<tolvane::InteractionTelemetry>(*context);
        telemetry->start();
    };
    std::unique_ptr<tolvane::TolvaneMacApp> shell;
    std::unique_ptr<tolvane::MainWindow> window;
    // Links another process hands over before the window exists (while the
    // demo signs in) wait for it.
    QStringList handedOver;
    QMetaObject::Connection early;
    if (tolvane::SingleInstance* instance = context->platform().singleInstance.get())
        early = QObject::connect(instance, &tolvane::SingleInstance::received, &app,
                                 [&handedOver](const QString& link) { handedOver.append(link); });
    const auto showWindow = [&] {
        shell = std::make_unique<tolvane::TolvaneMacApp>(*context, std::move(options));
        window = std::make_unique<tolvane::MainWindow>(*shell);
        QObject::disconnect(early);
        QObject::connect(window.get(), &tolvane::MainWindow::quitRequested, &app, &QCoreApplication::quit);
        window->show();
        window->whenFirstRowsShown(kFirstScreenWaitMs, [] { tolvane::StartupWork::release(); });
        if (openURL) window->openLink(*openURL);
        for (const QString& link : std::exchange(handedOver, {})) window->openLink(link);
    };
    if (signingIn) {
        // The demo signs in before the window as a stored sign-in would
        // already be there: the window opens on the rail, and only a sign-in
        // that takes longer than the wait shows the sign-in screen first (the
        // sign-in then swaps it, as the screen does).
        tolvane::DemoProfile::signInBeforeWindow(signingIn, &app, context->clock(), kDemoSignInWaitMs, showWindow, [&shell] {
            if (shell) shell->setStoredSignedOut(false);
        });
    } else {
        showWindow();
    }
    return app.exec();
}
