#include "TolvaneKit/stores/connections/GoogleWebAuth.h"

#include "TolvaneKit/networking/ServerOrigin.h"

namespace tolvane {

namespace {

GoogleWebAuth*& googleWebAuthShared()
{
    static GoogleWebAuth* auth = nullptr;
    return auth;
}

} // namespace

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
    return scheme == QLatin1String("http") && ServerOrigin::isLoopbackHost(url.host());
}

GoogleCallbackResult GoogleWebAuth::unavailable()
{
    GoogleCallbackResult result;
    result.message = QStringLiteral("Google sign-in did not finish. Tap Connect Google again.");
    return result;
}

} // namespace tolvane
