/*
 * Decides whether a sign-in link may be opened in the browser and, if not, why. The `handoff` that
 * takes a CLI is the general gate: it checks the form of the link, then the service's own hosts,
 * then the provider hosts of that CLI, and sends a "claude" link on to the stricter `handoff`.
 * Both work on one `Hosts` value, by default the one read from the kit's resource. The checks run
 * in a fixed order, and the first that fails gives the reason.
 */
#include "TolvaneKit/models/interaction/AuthHubOAuthURLValidator.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

// Q_INIT_RESOURCE must be used outside any namespace, which is why this helper stands alone above
// `tolvane`. It registers the resource explicitly, as Qt needs when resources are linked in from a
// static library.
static void authHubInitResource()
{
    Q_INIT_RESOURCE(harness_catalog);
}

namespace tolvane {

QString toString(AuthHubOAuthURLValidationError error)
{
    switch (error) {
    case AuthHubOAuthURLValidationError::malformed: return QStringLiteral("malformed");
    case AuthHubOAuthURLValidationError::insecureScheme: return QStringLiteral("insecureScheme");
    case AuthHubOAuthURLValidationError::unexpectedHost: return QStringLiteral("unexpectedHost");
    case AuthHubOAuthURLValidationError::unexpectedPath: return QStringLiteral("unexpectedPath");
    case AuthHubOAuthURLValidationError::unexpectedCredentials: return QStringLiteral("unexpectedCredentials");
    case AuthHubOAuthURLValidationError::missingClientID: return QStringLiteral("missingClientID");
    case AuthHubOAuthURLValidationError::missingRedirectURI: return QStringLiteral("missingRedirectURI");
    case AuthHubOAuthURLValidationError::invalidResponseType: return QStringLiteral("invalidResponseType");
    case AuthHubOAuthURLValidationError::missingState: return QStringLiteral("missingState");
    }
    // The switch has no default, so a compiler can warn when a new error lacks its name; this line
    // serves values outside the enum.
    return {};
}

// Compares only the member that the kind uses: the address when ready, the reason when invalid.
// Two unavailable results are equal whatever else they hold.
bool operator==(const AuthHubBrowserHandoff& a, const AuthHubBrowserHandoff& b)
{
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case AuthHubBrowserHandoff::Case::ready: return a.url == b.url;
    case AuthHubBrowserHandoff::Case::invalid: return a.reason == b.reason;
    case AuthHubBrowserHandoff::Case::unavailable: return true;
    }
    return false;
}

namespace AuthHubOAuthURLValidator {

namespace {

using Error = AuthHubOAuthURLValidationError;

/// The link's parts, or none when the text does not form an address.
std::optional<QUrl> authHubParse(const std::optional<QString>& link)
{
    // Dereferences the link without a test, so a caller must first rule out an unset one, as both
    // `handoff` functions do. Strict mode refuses bad characters instead of repairing them, so the
    // address that is checked is the one that was sent.
    const QUrl url(*link, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    return url;
}

bool authHubNamesCredentialsOrFragment(const QUrl& url)
{
    return !url.userName().isEmpty() || !url.password().isEmpty() || url.hasFragment();
}

/// The value of `name` when exactly one query item bears it and has a value.
std::optional<QString> authHubSingleItem(const QList<std::pair<QString, QString>>& items, const QString& name)
{
    std::optional<QString> found;
    int count = 0;
    for (const auto& [key, value] : items)
        if (key == name) {
            ++count;
            found = value;
        }
    // A repeated name is refused even when both values agree, since two readers of the link might
    // pick different ones. With "state=a&state=b" the count is 2 and the result is none.
    if (count != 1 || !found || found->isEmpty()) return std::nullopt;
    return found;
}

} // namespace

// All or nothing: one entry that is not text rejects the whole document, so a caller never works
// with a partial host list. Hosts are stored in lower case to suit `hostMatches`, while the CLI
// keys keep their case and must match exactly.
std::optional<Hosts> Hosts::fromJsonBytes(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject root = document.object();
    if (!root.value(QStringLiteral("ownHosts")).isArray() || !root.value(QStringLiteral("fallbackHosts")).isObject())
        return std::nullopt;
    Hosts hosts;
    for (const QJsonValue& host : root.value(QStringLiteral("ownHosts")).toArray()) {
        if (!host.isString()) return std::nullopt;
        hosts.own.append(host.toString().toLower());
    }
    const QJsonObject fallback = root.value(QStringLiteral("fallbackHosts")).toObject();
    for (auto it = fallback.begin(); it != fallback.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        hosts.fallback.insert(it.key(), it.value().toString().toLower());
    }
    return hosts;
}

const Hosts& builtInHosts()
{
    static const Hosts hosts = [] {
        // The resource must be registered before the file is opened, or the path may not be found.
        authHubInitResource();
        QFile file(QStringLiteral(":/tolvane/auth-hub-hosts.json"));
        // A missing or malformed resource gives empty host lists. Links on the service's own hosts
        // then no longer pass, and a CLI without a host list of its own is refused as an
        // unexpected host.
        if (!file.open(QIODevice::ReadOnly)) return Hosts{};
        return Hosts::fromJsonBytes(file.readAll()).value_or(Hosts{});
    }();
    return hosts;
}

bool hostMatches(const QString& host, const QString& allowed)
{
    if (allowed.isEmpty()) return false;
    // The added dot keeps the match on a label boundary: for "example.com", "login.example.com"
    // matches but "myexample.com" does not.
    return host == allowed || host.endsWith(QLatin1Char('.') + allowed);
}

AuthHubBrowserHandoff handoff(const std::optional<QString>& link, const QString& cli, const QStringList& kindHosts,
                              const Hosts& hosts)
{
    if (!link || link->isEmpty()) return AuthHubBrowserHandoff::unavailable();
    const std::optional<QUrl> url = authHubParse(link);
    // Text that does not parse counts as no link here; the strict check below reports it as
    // malformed instead.
    if (!url) return AuthHubBrowserHandoff::unavailable();
    // Port -1 means that the link names none, so even ":443" is refused. Port, credentials and
    // fragment share the reason of a wrong scheme in this check.
    if (url->scheme().toLower() != QLatin1String("https") || url->port() != -1 || authHubNamesCredentialsOrFragment(*url))
        return AuthHubBrowserHandoff::invalid(Error::insecureScheme);
    const QString host = url->host().toLower();
    // The service's own hosts are settled first: once one matches, the path alone decides, and a
    // wrong path is refused without trying the provider hosts.
    for (const QString& own : hosts.own)
        if (hostMatches(host, own.toLower())) {
            const QString path = url->path();
            if (path != QLatin1String("/oauth/authorize") && path != QLatin1String("/oauth/authorize/"))
                return AuthHubBrowserHandoff::invalid(Error::unexpectedPath);
            return AuthHubBrowserHandoff::ready(*url);
        }
    QStringList allowed;
    for (const QString& h : kindHosts) allowed.append(h.toLower());
    // The fallback host counts only when the CLI lists no hosts; it never adds to a list that has
    // entries.
    if (allowed.isEmpty())
        if (const auto it = hosts.fallback.constFind(cli); it != hosts.fallback.constEnd()) allowed.append(it->toLower());
    bool matched = false;
    for (const QString& a : allowed) matched = matched || hostMatches(host, a);
    if (!matched) return AuthHubBrowserHandoff::invalid(Error::unexpectedHost);
    // For Claude the host match above is only a first pass. The strict check still demands the
    // configured Claude host, so a subdomain or another listed host that matched is refused there.
    if (cli == QLatin1String("claude")) return handoff(link, hosts);
    return AuthHubBrowserHandoff::ready(*url);
}

// Can also be called directly, and only then can it answer malformed or unexpected credentials:
// the general check has already turned away such links with other results.
AuthHubBrowserHandoff handoff(const std::optional<QString>& link, const Hosts& hosts)
{
    if (!link || link->isEmpty()) return AuthHubBrowserHandoff::unavailable();
    const std::optional<QUrl> url = authHubParse(link);
    if (!url) return AuthHubBrowserHandoff::invalid(Error::malformed);
    if (url->scheme().toLower() != QLatin1String("https")) return AuthHubBrowserHandoff::invalid(Error::insecureScheme);
    const QString claude = hosts.claudeHost().toLower();
    // Compares the whole host, with no subdomains. An unconfigured Claude host refuses each link
    // here rather than letting any through.
    if (url->host().isEmpty() || claude.isEmpty() || url->host().toLower() != claude || url->port() != -1)
        return AuthHubBrowserHandoff::invalid(Error::unexpectedHost);
    if (url->path() != QLatin1String("/cai/oauth/authorize")) return AuthHubBrowserHandoff::invalid(Error::unexpectedPath);
    if (authHubNamesCredentialsOrFragment(*url)) return AuthHubBrowserHandoff::invalid(Error::unexpectedCredentials);
    // Full decoding comes before the lookup, so a percent-encoded name counts as the same name and
    // cannot hide a duplicate.
    const QList<std::pair<QString, QString>> items = QUrlQuery(*url).queryItems(QUrl::FullyDecoded);
    if (!authHubSingleItem(items, QStringLiteral("client_id"))) return AuthHubBrowserHandoff::invalid(Error::missingClientID);
    if (!authHubSingleItem(items, QStringLiteral("redirect_uri")))
        return AuthHubBrowserHandoff::invalid(Error::missingRedirectURI);
    const std::optional<QString> responseType = authHubSingleItem(items, QStringLiteral("response_type"));
    // A missing, repeated or empty "response_type" gets the same reason as a wrong value; there is
    // no separate "missing" case for it.
    if (!responseType || *responseType != QLatin1String("code"))
        return AuthHubBrowserHandoff::invalid(Error::invalidResponseType);
    if (!authHubSingleItem(items, QStringLiteral("state"))) return AuthHubBrowserHandoff::invalid(Error::missingState);
    return AuthHubBrowserHandoff::ready(*url);
}

} // namespace AuthHubOAuthURLValidator

} // namespace tolvane
