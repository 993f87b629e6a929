#pragma once
// Rules that keep requests on the configured home-server origin: which server
// addresses are accepted (https, or plain http for loopback hosts only), how a
// route path is resolved against the base, and what an "Origin" header holds.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane::ServerOrigin {

/// "localhost", 127.0.0.0/8 and ::1.
bool isLoopbackHost(const QString& host);
/// A valid URL with a host whose scheme is https, or http on a loopback host.
bool isAllowedServerURL(const QUrl& url);
/// Same scheme, host (any case) and port (default ports filled in).
bool sameOrigin(const QUrl& a, const QUrl& b);
/// Scheme, "://", host and, when the URL names a port, ":" and the port;
/// empty when the URL has no scheme or no host.
QString originText(const QUrl& url);
/// `path` (a relative reference, usually "/api/...") resolved against `base`.
/// Nothing when the base is not an allowed server URL, the reference does not
/// parse, or the result would leave the base origin.
std::optional<QUrl> resolve(const QUrl& base, const QString& path);

} // namespace tolvane::ServerOrigin
