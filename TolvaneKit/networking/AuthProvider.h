#pragma once
// The source of a request's authorisation (the session cookie "cli_session")
// and of the sign-out steps the client takes when the server refuses it.
// Providers are immutable and may be shared between tasks.

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

struct URLRequest;

class AuthProvider {
public:
    virtual ~AuthProvider() = default;

    /// `request` with the provider's headers added; may throw, in which case
    /// nothing must be sent.
    virtual QCoro::Task<URLRequest> authorize(URLRequest request) const = 0;
    /// Called when the server refused a request that carried no known cookie.
    virtual QCoro::Task<void> signOut() const = 0;
    /// Called with the cookie a refused request carried; by default `signOut()`.
    virtual QCoro::Task<void> handleUnauthorized(std::optional<QString> rejectedCookie) const;

    /// The cookie name of the home server's session.
    static constexpr const char* cookieName = "cli_session";
    /// Sets "Cookie" to "cli_session=" + `cookie`, replacing any earlier value.
    static void setSessionCookie(URLRequest& request, const QString& cookie);
};

} // namespace tolvane
