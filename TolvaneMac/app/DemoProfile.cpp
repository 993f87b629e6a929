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

namespace tolvane::DemoProfile {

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
    // Held by the process's settings object (every reader in the process
    // sees them) and written with its next flush, the sign-in's: a flush of
    // their own would wait on the disk before the window.
    Preferences prefs;
    prefs.setValue(QString::fromLatin1(ServerConfig::baseURLDefaultsKey), settings.server);
    prefs.setValue(QString::fromLatin1(FleetAPI::signedOutKey), true);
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

void signInBeforeWindow(Settings settings, QObject* owner, Clock& clock, qint64 waitMs, std::function<void()> ready,
                        std::function<void()> signedInLate)
{
    // Whichever ends first, the sign-in or the wait, makes the window.
    struct Race {
        std::function<void()> ready;
        bool readied = false;
        void finish()
        {
            if (readied) return;
            readied = true;
            if (ready) ready();
        }
    };
    const auto race = std::make_shared<Race>(Race{std::move(ready)});
    Clock* const timer = &clock;
    const CancellationToken wait = OwnedTask::start(owner, QStringLiteral("demo sign-in wait"),
                                                    [timer, waitMs, race](CancellationToken token) -> QCoro::Task<void> {
                                                        co_await timer->sleepFor(waitMs, token);
                                                        token.throwIfCancelled();
                                                        race->finish();
                                                    });
    OwnedTask::start(owner, QStringLiteral("demo sign-in"),
                     [settings, race, wait, late = std::move(signedInLate)](CancellationToken token) -> QCoro::Task<void> {
                         auto signingIn = signIn(settings);
                         const bool signedIn = co_await std::move(signingIn);
                         token.throwIfCancelled();
                         wait.cancel();
                         // Keeping the cookie cleared the signed-out flag: a window made
                         // now opens signed in; one made already is told.
                         if (signedIn && race->readied && late) late();
                         race->finish();
                     });
}

} // namespace tolvane::DemoProfile
