#pragma once
// The desktop's auth provider for kit clients: the stored session cookie in
// "Cookie" and the request URL's origin in "Origin", on every request; a
// refusal goes through the desktop's sign-in state.

#include "TolvaneKit/networking/AuthProvider.h"

namespace tolvane {

class FleetCookieAuth final : public AuthProvider {
public:
    explicit FleetCookieAuth(bool allowReconnect) : m_allowReconnect(allowReconnect) {}

    bool allowReconnect() const { return m_allowReconnect; }

    QCoro::Task<URLRequest> authorize(URLRequest request) const override;
    QCoro::Task<void> signOut() const override;
    QCoro::Task<void> handleUnauthorized(std::optional<QString> rejectedCookie) const override;

private:
    bool m_allowReconnect;
};

} // namespace tolvane
