/*
 * Holds two process-wide pointers, the sign-in window and the browser opener, which are null until
 * a caller sets them and are not owned here. It also decides which address a sign-in may open and
 * which return link may come in from outside.
 */
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"

#include "TolvaneKit/networking/ServerOrigin.h"

namespace tolvane {

namespace {

GoogleWebAuth*& googleWebAuthShared()
{
    static GoogleWebAuth* auth = nullptr;
    return auth;
}

URLOpener*& googleWebAuthBrowserOpener()
{
    static URLOpener* opener = nullptr;
    return opener;
}

} // namespace

URLOpener* GoogleWebAuth::browserOpener()
{
    return googleWebAuthBrowserOpener();
}

void GoogleWebAuth::setBrowserOpener(URLOpener* opener)
{
    googleWebAuthBrowserOpener() = opener;
}

GoogleWebAuth* GoogleWebAuth::shared()
{
    return googleWebAuthShared();
}

void GoogleWebAuth::provide(GoogleWebAuth* auth)
{
    googleWebAuthShared() = auth;
}

bool GoogleWebAuth::isAllowedSignInURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    // Plain http passes only for a loopback host; any other scheme is refused.
    return scheme == QLatin1String("http") && ServerOrigin::isLoopbackHost(url.host());
}

bool GoogleWebAuth::isForwardedReturn(const QUrl& link)
{
    if (!link.isValid() || link.scheme().compare(QLatin1String("tolvane"), Qt::CaseInsensitive) != 0) return false;
    const QString host = link.host().toLower();
    const QString path = link.path();
    if (host == QLatin1String("connections")) return path.startsWith(QLatin1String("/google/done"));
    if (host == QLatin1String("google")) return path.startsWith(QLatin1String("/done"));
    return false;
}

GoogleCallbackResult GoogleWebAuth::unavailable()
{
    GoogleCallbackResult result;
    result.message = QStringLiteral("Google sign-in did not finish. Tap Connect Google again.");
    return result;
}

} // namespace tolvane
