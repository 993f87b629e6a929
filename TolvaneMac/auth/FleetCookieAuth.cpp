#include "TolvaneMac/auth/FleetCookieAuth.h"

#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneMac/auth/FleetAPI.h"

namespace tolvane {

QCoro::Task<URLRequest> FleetCookieAuth::authorize(URLRequest request) const
{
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
