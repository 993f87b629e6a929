#pragma once
// Whether a sign-in link may be handed to the browser: only https links on
// the service's own sign-in hosts (path "/oauth/authorize", with or without
// the trailing slash) or on the sign-in hosts of the CLI's provider pass; no
// port, user, password or fragment. The Claude provider's authorisation link
// must also be on its exact host, on "/cai/oauth/authorize", and carry one
// non-empty "client_id", "redirect_uri" and "state" and "response_type"
// "code". Every refusal is a value with its reason, never a throw.
//
// The host names are deployment values, read from the kit's resource
// ":/tolvane/auth-hub-hosts.json"; tests hand in hosts of their own.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

enum class AuthHubOAuthURLValidationError {
    malformed,
    insecureScheme,
    unexpectedHost,
    unexpectedPath,
    unexpectedCredentials,
    missingClientID,
    missingRedirectURI,
    invalidResponseType,
    missingState,
};

/// The case name ("missingState").
QString toString(AuthHubOAuthURLValidationError error);

struct AuthHubBrowserHandoff {
    enum class Case { ready, invalid, unavailable };
    Case kind = Case::unavailable;
    QUrl url;                                             // ready only
    AuthHubOAuthURLValidationError reason{};             // invalid only

    static AuthHubBrowserHandoff ready(QUrl url) { return {Case::ready, std::move(url), {}}; }
    static AuthHubBrowserHandoff invalid(AuthHubOAuthURLValidationError r) { return {Case::invalid, {}, r}; }
    static AuthHubBrowserHandoff unavailable() { return {}; }
    bool isReady() const { return kind == Case::ready; }

    friend bool operator==(const AuthHubBrowserHandoff& a, const AuthHubBrowserHandoff& b);
};

namespace AuthHubOAuthURLValidator {

struct Hosts {
    /// The service's own sign-in hosts (web application, bare domain, CLI host).
    QStringList own;
    /// CLI kind -> its provider's sign-in host, used when the kind lists none.
    QHash<QString, QString> fallback;

    /// The Claude provider's sign-in host ("" when none is configured).
    QString claudeHost() const { return fallback.value(QStringLiteral("claude")); }
    /// Reads {"ownHosts": [...], "fallbackHosts": {cli: host}}; none when malformed.
    static std::optional<Hosts> fromJsonBytes(const QByteArray& bytes);
};

/// The built-in hosts (the kit's resource), read once on first use.
const Hosts& builtInHosts();

/// The check every caller uses. `kindHosts` is the CLI kind's own list of
/// provider sign-in hosts (its catalogue "oauthHosts"); when empty, the
/// kind's fallback host is used.
AuthHubBrowserHandoff handoff(const std::optional<QString>& link, const QString& cli, const QStringList& kindHosts,
                              const Hosts& hosts = builtInHosts());
/// The strict check of a Claude provider authorisation link.
AuthHubBrowserHandoff handoff(const std::optional<QString>& link, const Hosts& hosts = builtInHosts());

/// `host` equals `allowed` or ends with "." + `allowed` (both lower case).
bool hostMatches(const QString& host, const QString& allowed);

} // namespace AuthHubOAuthURLValidator

} // namespace tolvane
