#include "TolvaneMac/app/DemoProfile.h"

#include "TolvaneKit/core/Log.h"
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
    Preferences prefs;
    prefs.setValue(QString::fromLatin1(ServerConfig::baseURLDefaultsKey), settings.server);
    prefs.setValue(QString::fromLatin1(FleetAPI::signedOutKey), true);
    prefs.sync();
    if (!settings.pagesOrigin.isEmpty() && !TolvanePagesHost::setOrigin(QUrl(settings.pagesOrigin)))
        Log::failure(QStringLiteral("demo pages origin is not a pages origin; using the built-in one"));
    // The demo server is the deployment's app host, so its signed demo release
    // names a trusted artifact address.
    EndpointContract::Origins origins = EndpointContract::builtInOrigins();
    origins.newApp = QUrl(settings.server);
    if (!EndpointContract::setOrigins(origins)) Log::failure(QStringLiteral("demo server is not a server origin"));
}

QCoro::Task<bool> signIn(Settings settings)
{
    if (settings.signedOut || settings.password.isEmpty()) co_return false;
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

} // namespace tolvane::DemoProfile
