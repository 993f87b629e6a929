#include "TolvaneMac/app/DemoProfile.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/pages/TolvanePagesHost.h"
#include "TolvaneKit/networking/AuthService.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/signin/MacSignInView.h"

#include <QtCore/QProcessEnvironment>
#include <QtCore/QUrl>

#include <utility>

namespace tolvane::DemoProfile {

namespace {

/// The signed-out state of a run without the demo's sign-in (written only when it changes).
void markSignedOut()
{
    Preferences prefs;
    const QString key = QString::fromLatin1(FleetAPI::signedOutKey);
    if (!prefs.contains(key) || !prefs.boolean(key, false)) prefs.setValue(key, true);
}

} // namespace

std::optional<Settings> fromEnvironment(const QStringList& arguments)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString server = env.value(QString::fromLatin1(serverVariable)).trimmed();
    if (server.isEmpty()) return std::nullopt;
    Settings settings;
    settings.server = server;
    settings.user = env.value(QString::fromLatin1(userVariable), QStringLiteral("owner"));
    settings.password = env.value(QString::fromLatin1(passwordVariable));
    settings.signedOut = arguments.contains(QStringLiteral("--signed-out"));
    settings.pagesOrigin = env.value(QString::fromLatin1(pagesOriginVariable)).trimmed();
    return settings;
}

void prepare(const Settings& settings)
{
    KeychainBacking::setSystem(std::make_shared<KeychainMemoryBacking>());
    // Only what changed is written (each change flushes the settings file
    // at the end of the event-loop turn, waiting on the disk). A profile
    // that signs in at start leaves the signed-out flag to the sign-in: no
    // window is made before it ends, and one made without it is signed out
    // first (`signInBeforeWindow`).
    Preferences prefs;
    const QString serverKey = QString::fromLatin1(ServerConfig::baseURLDefaultsKey);
    if (prefs.value(serverKey).toString() != settings.server) prefs.setValue(serverKey, settings.server);
    if (!signsIn(settings)) markSignedOut();
    if (!settings.pagesOrigin.isEmpty() && !TolvanePagesHost::setOrigin(QUrl(settings.pagesOrigin)))
        Log::failure(QStringLiteral("demo pages origin is not a pages origin; using the built-in one"));
    // The demo server is the deployment's app host, so its signed demo release
    // names a trusted artifact address.
    EndpointContract::Origins origins = EndpointContract::builtInOrigins();
    origins.newApp = QUrl(settings.server);
    if (!EndpointContract::setOrigins(origins)) Log::failure(QStringLiteral("demo server is not a server origin"));
}

bool signsIn(const Settings& settings)
{
    return !settings.signedOut && !settings.password.isEmpty();
}

QCoro::Task<bool> signIn(Settings settings)
{
    if (!signsIn(settings)) co_return false;
    try {
        const AuthService auth{QUrl(settings.server)};
        auto login = auth.login(settings.user, settings.password, false);
        const QString cookie = co_await std::move(login);
        FleetAPI::storeSession(cookie, /*remember=*/false);
        co_return true;
    } catch (...) {
        Log::failure(QStringLiteral("demo sign-in failed: ") + MacSignInView::failureText(std::current_exception()));
    }
    co_return false;
}

void SignInStart::end(bool signedIn)
{
    if (m_ended) return;
    m_ended = true;
    m_signedIn = signedIn;
    if (const std::function<void(bool)> then = std::exchange(m_then, {})) then(signedIn);
}

std::shared_ptr<SignInStart> beginSignIn(Settings settings, QObject* owner)
{
    auto started = std::make_shared<SignInStart>();
    OwnedTask::start(owner, QStringLiteral("demo sign-in"), [settings, started](CancellationToken token) -> QCoro::Task<void> {
        auto signingIn = signIn(settings);
        const bool signedIn = co_await std::move(signingIn);
        token.throwIfCancelled();
        started->end(signedIn);
    });
    return started;
}

void signInBeforeWindow(Settings settings, QObject* owner, Clock& clock, qint64 waitMs, std::function<void()> ready,
                        std::function<void()> signedInLate)
{
    signInBeforeWindow(beginSignIn(std::move(settings), owner), owner, clock, waitMs, std::move(ready), std::move(signedInLate));
}

void signInBeforeWindow(std::shared_ptr<SignInStart> started, QObject* owner, Clock& clock, qint64 waitMs,
                        std::function<void()> ready, std::function<void()> signedInLate)
{
    // Whichever ends first, the sign-in or the wait, makes the window.
    struct Race {
        std::function<void()> ready;
        bool readied = false;
        void finish(bool signedIn)
        {
            if (readied) return;
            readied = true;
            // A window made without the sign-in opens signed out, whatever
            // cookie the process could otherwise find.
            if (!signedIn) markSignedOut();
            if (ready) ready();
        }
    };
    const auto race = std::make_shared<Race>(Race{std::move(ready)});
    if (started->ended()) {
        race->finish(started->signedIn());
        return;
    }
    Clock* const timer = &clock;
    const CancellationToken wait = OwnedTask::start(owner, QStringLiteral("demo sign-in wait"),
                                                    [timer, waitMs, race](CancellationToken token) -> QCoro::Task<void> {
                                                        co_await timer->sleepFor(waitMs, token);
                                                        token.throwIfCancelled();
                                                        race->finish(false);
                                                    });
    started->m_then = [race, wait, late = std::move(signedInLate)](bool signedIn) {
        wait.cancel();
        // Keeping the cookie cleared the signed-out flag: a window made
        // now opens signed in; one made already is told.
        if (signedIn && race->readied && late) late();
        race->finish(signedIn);
    };
}

} // namespace tolvane::DemoProfile
