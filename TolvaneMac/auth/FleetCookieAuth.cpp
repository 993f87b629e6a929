#include "TolvaneMac/auth/FleetCookieAuth.h"

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneMac/auth/FleetAPI.h"

namespace tolvane {

namespace {

/// The page origin a request belongs to: a WebSocket of the server ("ws",
/// "wss") is the server's own "http" or "https" origin.
QUrl fleetCookieOriginOf(QUrl url)
{
    if (url.scheme().compare(QLatin1String("ws"), Qt::CaseInsensitive) == 0) url.setScheme(QStringLiteral("http"));
    else if (url.scheme().compare(QLatin1String("wss"), Qt::CaseInsensitive) == 0) url.setScheme(QStringLiteral("https"));
    return url;
}

} // namespace

QCoro::Task<URLRequest> FleetCookieAuth::authorize(URLRequest request) const
{
    // The cookie goes to the configured server only. A client made for
    // another address (before the owner changed it on the sign-in screen)
    // is refused here, before any cookie is read, and nothing is sent.
    const QUrl page = fleetCookieOriginOf(request.url);
    if (!ServerOrigin::sameOrigin(page, ServerConfig::resolveBaseURL(Preferences())))
        throw APIError::badURL(request.url.path());
    const QString cookie = FleetAPI::cookie(m_allowReconnect);
    setSessionCookie(request, cookie);
    const QString origin = ServerOrigin::originText(page);
    if (!origin.isEmpty()) request.setHeader("Origin", origin.toUtf8());
    co_return request;
}

QCoro::Task<void> FleetCookieAuth::signOut() const
{
    FleetAPI::clearSession();
    co_return;
}

QCoro::Task<void> FleetCookieAuth::handleUnauthorized(std::optional<QString> rejectedCookie) const
{
    FleetAPI::handleUnauthorized(rejectedCookie);
    co_return;
}

} // namespace tolvane
