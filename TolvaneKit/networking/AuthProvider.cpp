#include "TolvaneKit/networking/AuthProvider.h"

#include <QtNetwork/QNetworkRequest>

namespace tolvane {

QCoro::Task<void> AuthProvider::handleUnauthorized(std::optional<QString>) const
{
    co_await signOut();
}

void AuthProvider::setSessionCookie(QNetworkRequest& request, const QString& cookie)
{
    request.setRawHeader("Cookie", QByteArray(cookieName) + '=' + cookie.toUtf8());
}

} // namespace tolvane
