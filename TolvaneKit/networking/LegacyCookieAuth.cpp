/*
 * Authorises requests by awaiting a cookie function and setting its result on the request;
 * refusals and sign-outs go to the given handlers. An empty function is accepted for each of them:
 * without a cookie function `authorize` throws, and without the others a refusal or sign-out
 * completes with no effect.
 */
#include "TolvaneKit/networking/LegacyCookieAuth.h"

#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/networking/ServerConfig.h"

#include "TolvaneKit/networking/transport/URLRequest.h"

namespace tolvane {

namespace {
const char* const kNoCookieText = "Your session has expired. Sign out to sign in again.";
}

LegacyCookieAuth::AuthError::AuthError()
    : std::runtime_error(kNoCookieText)
{
}

QString LegacyCookieAuth::AuthError::errorDescription() const
{
    return QString::fromUtf8(kNoCookieText);
}

LegacyCookieAuth::LegacyCookieAuth(CookieProvider cookieProvider, SignOutHandler onSignOut, UnauthorizedHandler onUnauthorized)
    : m_cookieProvider(std::move(cookieProvider))
    , m_onSignOut(std::move(onSignOut))
    , m_onUnauthorized(std::move(onUnauthorized))
{
}

LegacyCookieAuth LegacyCookieAuth::resolvingFrom(const KeychainStore& keychain)
{
    // The keychain is captured by value because the provider may outlive the caller's reference.
    // No handlers are passed, so a refusal falls through to a `signOut` that does nothing.
    return LegacyCookieAuth([keychain]() -> QCoro::Task<std::optional<QString>> { co_return ServerConfig::resolveCookie(keychain); });
}

QCoro::Task<URLRequest> LegacyCookieAuth::authorize(URLRequest request) const
{
    std::optional<QString> cookie;
    if (m_cookieProvider) {
        auto provide = m_cookieProvider();
        cookie = co_await std::move(provide);
    }
    // An empty cookie counts as none, so no request leaves here with a blank session.
    if (!cookie || cookie->isEmpty()) throw AuthError();
    setSessionCookie(request, *cookie);
    co_return request;
}

QCoro::Task<void> LegacyCookieAuth::signOut() const
{
    if (m_onSignOut) co_await m_onSignOut();
}

QCoro::Task<void> LegacyCookieAuth::handleUnauthorized(std::optional<QString> rejectedCookie) const
{
    if (m_onUnauthorized) co_await m_onUnauthorized(rejectedCookie);
    else co_await signOut();
}

} // namespace tolvane
