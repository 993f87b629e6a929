#include "TolvaneMac/auth/FleetCookieAuth.h"

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneMac/auth/FleetAPI.h"

namespace tolvane {

QCoro::Task<URLRequest> FleetCookieAuth::authorize(URLRequest request) const
{
    // The cookie goes to the configured server only. A client made for
    // another address (before the owner changed it on the sign-in screen)
    // is refused here, before any cookie is read, and nothing is sent.
    if (!ServerOrigin::sameOrigin(request.url, ServerConfig::resolveBaseURL(Preferences())))
        throw APIError::badURL(request.url.path());
    const QString cookie = FleetAPI::cookie(m_allowReconnect);
    setSessionCookie(request, cookie);
    const QString origin = ServerOrigin::originText(request.url);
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
