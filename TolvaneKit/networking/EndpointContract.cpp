/*
 * Decides which server origins the app talks to and whether a URL or a metadata reply belongs to
 * them. Three origins come from a replacement given to setOrigins or, failing that, from
 * preferences laid over built-in values, read once and cached under one mutex. Each passes through
 * normalizedOrigin, and the checks rely on that form: lower-case host, no path, no trailing slash.
 * Accessors return copies, so callers never hold the lock. The CLI download origin stands apart
 * and is read from preferences on each call.
 */
#include "TolvaneKit/networking/EndpointContract.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/ServerOrigin.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrlQuery>

#include <mutex>

namespace tolvane::EndpointContract {

namespace {

// Guards replacement() and loaded(), which hand out plain references, so hold it for as long as
// one is in use. It is not recursive: code that runs under it must not call origins().
std::mutex& lock()
{
    static std::mutex m;
    return m;
}

// Takes precedence over loaded() for as long as it holds a value.
std::optional<Origins>& replacement()
{
    static std::optional<Origins> value;
    return value;
}

std::optional<Origins>& loaded()
{
    static std::optional<Origins> value;
    return value;
}

// Only for literals that normalizedOrigin accepts, since the optional is dereferenced without a
// check.
QUrl originFromText(const char* text)
{
    return *normalizedOrigin(QUrl(QString::fromLatin1(text)));
}

// Starts from the built-in set and overrides origins one by one, so a bad setting leaves the other
// two in force. It runs while origins() holds the lock.
Origins fromSettings()
{
    Origins o = builtInOrigins();
    Preferences prefs;
    const auto take = [&](const char* key, QUrl& target) {
        const auto text = prefs.string(QString::fromLatin1(key));
        // A missing or empty setting keeps the built-in origin silently; only text that fails to
        // normalise is logged.
        if (!text || text->isEmpty()) return;
        if (const auto origin = normalizedOrigin(QUrl(*text))) target = *origin;
        else Log::failure(QStringLiteral("deployment setting %1 is not a server origin; using the built-in one").arg(QString::fromLatin1(key)));
    };
    take("deployment.legacyAppOrigin", o.legacyApp);
    take("deployment.newAppOrigin", o.newApp);
    take("deployment.mcpOrigin", o.mcp);
    return o;
}

QUrl withPath(const QUrl& origin, const QString& path)
{
    QUrl u = origin;
    u.setPath(path);
    return u;
}

QString text(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

// The origin must already be normalised, as only the candidate's host is lower-cased here. A lone
// slash as path passes; a longer path, a query, a fragment or a login fails.
bool isBareOrigin(const std::optional<QUrl>& url, const QUrl& origin)
{
    if (!url || !url->isValid() || url->host().isEmpty()) return false;
    const QUrl& u = *url;
    if (u.scheme() != origin.scheme()) return false;
    if (u.host().toLower() != origin.host()) return false;
    // port() is -1 when the URL names none, so an explicit :443 doesn't match an https origin
    // without a port.
    if (u.port() != origin.port()) return false;
    if (!u.userName().isEmpty() || !u.password().isEmpty() || u.hasQuery() || u.hasFragment()) return false;
    return u.path().isEmpty() || u.path() == QLatin1String("/");
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// Compares whole encoded URLs, so a trailing slash or an added query makes them differ.
bool sameText(const std::optional<QUrl>& a, const QUrl& b)
{
    return a && a->isValid() && text(*a) == text(b);
}

} // namespace

Origins builtInOrigins()
{
    return Origins{originFromText("https://tolvane.drovanix.com"), originFromText("https://app.tolvane.com"),
                   originFromText("https://tolvane.com")};
}

// Gives nothing for a URL that carries more than an origin; even a bare ? at the end counts as a
// query. A lone slash is dropped, which the issuer check and handoffStorageIdentities depend on.
std::optional<QUrl> normalizedOrigin(const QUrl& url)
{
    if (!ServerOrigin::isAllowedServerURL(url)) return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) return std::nullopt;
    if (!url.path().isEmpty() && url.path() != QLatin1String("/")) return std::nullopt;
    QUrl out;
    out.setScheme(url.scheme().toLower());
    out.setHost(url.host().toLower());
    if (url.port() >= 0) out.setPort(url.port());
    return out;
}

Origins origins()
{
    std::lock_guard guard(lock());
    if (replacement()) return *replacement();
    // Preferences are read on the first call without a replacement; later changes to them show
    // only after resetOrigins().
    if (!loaded()) loaded() = fromSettings();
    return *loaded();
}

bool setOrigins(const Origins& o)
{
    const auto legacy = normalizedOrigin(o.legacyApp);
    const auto fresh = normalizedOrigin(o.newApp);
    const auto mcp = normalizedOrigin(o.mcp);
    // All or nothing: one bad origin leaves the current set untouched.
    if (!legacy || !fresh || !mcp) return false;
    std::lock_guard guard(lock());
    replacement() = Origins{*legacy, *fresh, *mcp};
    return true;
}

void resetOrigins()
{
    std::lock_guard guard(lock());
    replacement().reset();
    // Clearing the cache as well makes the next origins() call read preferences again.
    loaded().reset();
}

QUrl legacyAppOrigin() { return origins().legacyApp; }
QUrl newAppOrigin() { return origins().newApp; }
QUrl mcpOrigin() { return origins().mcp; }
QUrl mcpEndpoint() { return withPath(mcpOrigin(), QStringLiteral("/mcp")); }
QString legacyAppHost() { return legacyAppOrigin().host(); }
QString newAppHost() { return newAppOrigin().host(); }
QStringList trustedAppHosts() { return {legacyAppHost(), newAppHost()}; }

QUrl cliDownloadOrigin()
{
    const QUrl builtIn = originFromText("https://get.tolvane.com");
    const auto text = Preferences().string(QStringLiteral("deployment.cliDownloadOrigin"));
    if (!text || text->isEmpty()) return builtIn;
    if (const auto origin = normalizedOrigin(QUrl(*text))) return *origin;
    Log::failure(QStringLiteral("deployment setting deployment.cliDownloadOrigin is not an origin; using the built-in one"));
    return builtIn;
}

QString cliDownloadHost() { return cliDownloadOrigin().host(); }

bool isKnownLegacyDefault(const std::optional<QUrl>& url)
{
    return isBareOrigin(url, legacyAppOrigin());
}

bool isKnownNewDefault(const std::optional<QUrl>& url)
{
    return isBareOrigin(url, newAppOrigin());
}

bool isDefaultMigration(const std::optional<QUrl>& from, const std::optional<QUrl>& to)
{
    return isKnownLegacyDefault(from) && isKnownNewDefault(to);
}

// Only an absent address or the legacy default moves to the new origin, and only once the new
// service is verified. A custom address, or a stored new default while unverified, comes back
// unchanged.
QUrl appBaseURL(const std::optional<QUrl>& stored, EndpointReadiness readiness)
{
    const bool verified = readiness == EndpointReadiness::newServiceVerified;
    if (!stored) return verified ? newAppOrigin() : legacyAppOrigin();
    if (verified && isKnownLegacyDefault(stored)) return newAppOrigin();
    return *stored;
}

bool isValidNewAuthorizationMetadata(const QByteArray& data, const std::optional<QUrl>& responseURL, int statusCode)
{
    if (!isSuccess(statusCode)) return false;
    const QUrl origin = newAppOrigin();
    // A reply from any other URL is rejected before its body is parsed.
    if (!sameText(responseURL, withPath(origin, QStringLiteral("/.well-known/oauth-authorization-server")))) return false;
    try {
        const json::ObjectReader r(json::parse(data));
        const auto issuer = r.required<QString>(u"issuer");
        const auto authorize = r.required<QString>(u"authorization_endpoint");
        const auto token = r.required<QString>(u"token_endpoint");
        const auto registration = r.required<QString>(u"registration_endpoint");
        // The match is on exact text: an issuer with a trailing slash fails, since text(origin)
        // has none.
        return issuer == text(origin) && authorize == text(withPath(origin, QStringLiteral("/oauth/authorize"))) &&
               token == text(withPath(origin, QStringLiteral("/oauth/token"))) &&
               registration == text(withPath(origin, QStringLiteral("/oauth/register")));
    } catch (const JsonError&) {
        return false;
    }
}

QUrl mcpMetadataURL(const QString& path)
{
    return withPath(mcpOrigin(), path);
}

bool isValidNewProtectedResourceMetadata(const QByteArray& data, const std::optional<QUrl>& responseURL, int statusCode)
{
    if (!isSuccess(statusCode)) return false;
    // Both metadata paths are accepted, but the body must name the /mcp endpoint in either case.
    if (!sameText(responseURL, mcpMetadataURL(QStringLiteral("/.well-known/oauth-protected-resource"))) &&
        !sameText(responseURL, mcpMetadataURL(QStringLiteral("/.well-known/oauth-protected-resource/mcp"))))
        return false;
    try {
        const json::ObjectReader r(json::parse(data));
        const auto resource = r.required<QString>(u"resource");
        const auto servers = r.required<QStringList>(u"authorization_servers");
        // List equality demands exactly one server; the new origin plus a second entry fails.
        return resource == text(mcpEndpoint()) && servers == QStringList{text(newAppOrigin())};
    } catch (const JsonError&) {
        return false;
    }
}

// Both defaults share the legacy origin's text as their key, so moving from one to the other
// doesn't change it. Another URL keeps its own text, trailing slash included.
QString handoffStorageIdentity(const QUrl& url)
{
    if (isKnownLegacyDefault(url) || isKnownNewDefault(url)) return text(legacyAppOrigin());
    return text(url);
}

QStringList handoffStorageIdentities(const QUrl& url)
{
    if (!isKnownLegacyDefault(url) && !isKnownNewDefault(url)) return {text(url)};
    const QUrl legacy = legacyAppOrigin();
    // Joined by hand because QUrl lower-cases host names and would undo the upper case.
    QString upper = legacy.scheme() + QStringLiteral("://") + legacy.host().toUpper();
    if (legacy.port() >= 0) upper += QLatin1Char(':') + QString::number(legacy.port());
    const QStringList candidates{text(url), text(legacy), text(legacy) + QLatin1Char('/'), upper, upper + QLatin1Char('/')};
    QStringList out;
    // Keeps first-seen order, with the URL's own text in front. With the built-in origins, the
    // legacy default without a slash yields four entries, as the first two candidates are equal;
    // the new default yields five.
    for (const QString& c : candidates)
        if (!out.contains(c)) out.append(c);
    return out;
}

bool isTrustedDesktopArtifactURL(const std::optional<QUrl>& url, const QString& platform,
                                 const std::optional<QString>& version)
{
    if (!url || !url->isValid() || url->host().isEmpty()) return false;
    const QUrl& u = *url;
    // One copy, so both origins compared below come from the same set.
    const Origins o = origins();
    bool trustedOrigin = false;
    for (const QUrl& origin : {o.legacyApp, o.newApp}) {
        if (u.scheme() == origin.scheme() && u.host().toLower() == origin.host() && u.port() == origin.port())
            trustedOrigin = true;
    }
    if (!trustedOrigin) return false;
    if (!u.userName().isEmpty() || !u.password().isEmpty() || u.hasFragment()) return false;
    if (u.path() != QLatin1String(desktopArtifactPath)) return false;
    const auto items = QUrlQuery(u).queryItems(QUrl::FullyDecoded);
    // A query of platform=a&platform=b also has two items; the counters reject it, since versions
    // stays 0.
    if (items.size() != 2) return false;
    QString platformValue;
    QString versionValue;
    int platforms = 0;
    int versions = 0;
    for (const auto& [name, value] : items) {
        if (name == QLatin1String("platform")) {
            ++platforms;
            platformValue = value;
        } else if (name == QLatin1String("version")) {
            ++versions;
            versionValue = value;
        } else {
            return false;
        }
    }
    if (platforms != 1 || versions != 1) return false;
    if (platformValue != platform) return false;
    static const QRegularExpression pattern(QStringLiteral(R"(^\d+(?:\.\d+){2}(?:[-+][0-9A-Za-z.-]+)?$)"));
    if (!pattern.match(versionValue).hasMatch()) return false;
    // With no wanted version, one that fits the pattern is enough; otherwise the text must be
    // equal, so 1.2.3+4 doesn't satisfy 1.2.3.
    return !version || versionValue == *version;
}

} // namespace tolvane::EndpointContract
