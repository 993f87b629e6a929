/*
 * Supplies the default reaction to a refused request, a sign-out whichever cookie was rejected,
 * and writes the session cookie header.
 */
#include "TolvaneKit/networking/AuthProvider.h"

#include "TolvaneKit/networking/transport/URLRequest.h"

namespace tolvane {

QCoro::Task<void> AuthProvider::handleUnauthorized(std::optional<QString>) const
{
    co_await signOut();
}

void AuthProvider::setSessionCookie(URLRequest& request, const QString& cookie)
{
    request.setHeader("Cookie", QByteArray(cookieName) + "=" + cookie.toUtf8());
}

} // namespace tolvane
