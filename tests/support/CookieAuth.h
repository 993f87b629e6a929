#pragma once
// An auth provider for tests and benchmarks against the stand-in server: signs
// every request with a fixed "cli_session" cookie, or with the cached cookie
// when it is built without one, and counts sign-outs.

#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/networking/transport/URLRequest.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane::test {

class CookieAuth final : public AuthProvider {
public:
    /// A fixed cookie.
    explicit CookieAuth(QString cookie = QStringLiteral("c00kie"))
        : m_cookie(std::move(cookie))
    {
    }
    /// The cookie in the process cache at each request (none: no cookie).
    static std::shared_ptr<CookieAuth> fromCache()
    {
        auto auth = std::make_shared<CookieAuth>();
        auth->m_cookie.reset();
        return auth;
    }

    mutable int signOuts = 0;

    QCoro::Task<URLRequest> authorize(URLRequest request) const override
    {
        const std::optional<QString> cookie = m_cookie ? m_cookie : SessionCookieCache::read();
        if (cookie) setSessionCookie(request, *cookie);
        co_return request;
    }
    QCoro::Task<void> signOut() const override
    {
        ++signOuts;
        co_return;
    }

private:
    std::optional<QString> m_cookie;
};

} // namespace tolvane::test
