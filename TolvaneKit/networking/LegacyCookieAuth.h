#pragma once
// An auth provider built from functions: the cookie comes from
// `cookieProvider`; a refusal calls `onUnauthorized` (when given) or
// `onSignOut`. Used by kit clients that run outside the desktop's sign-in state.

#include "TolvaneKit/networking/AuthProvider.h"

#include <functional>
#include <stdexcept>

namespace tolvane {

class KeychainStore;

class LegacyCookieAuth final : public AuthProvider {
public:
    using CookieProvider = std::function<QCoro::Task<std::optional<QString>>()>;
    using SignOutHandler = std::function<QCoro::Task<void>()>;
    using UnauthorizedHandler = std::function<QCoro::Task<void>(std::optional<QString>)>;

    /// Thrown before anything is sent when there is no cookie.
    class AuthError : public std::runtime_error {
    public:
        AuthError();
        QString errorDescription() const;
    };

    explicit LegacyCookieAuth(CookieProvider cookieProvider, SignOutHandler onSignOut = {},
                              UnauthorizedHandler onUnauthorized = {});
    /// The cookie resolved at each call from the cache and `keychain`
    /// (`ServerConfig::resolveCookie`); a refusal changes nothing locally.
    static LegacyCookieAuth resolvingFrom(const KeychainStore& keychain);

    QCoro::Task<URLRequest> authorize(URLRequest request) const override;
    QCoro::Task<void> signOut() const override;
    QCoro::Task<void> handleUnauthorized(std::optional<QString> rejectedCookie) const override;

private:
    CookieProvider m_cookieProvider;
    SignOutHandler m_onSignOut;
    UnauthorizedHandler m_onUnauthorized;
};

} // namespace tolvane
