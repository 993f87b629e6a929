/*
 * Keeps the process-wide origin from which page addresses are built. An origin set through
 * `setOrigin` wins; otherwise the deployment setting is read on first use and remembered, with the
 * built-in origin as its fallback. Both configured routes pass through `originOf`, so scheme and
 * host arrive in lower case, as the comparison of origins needs. One mutex guards the replacement
 * and the loaded value together.
 */
#include "TolvaneKit/models/pages/TolvanePagesHost.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/ServerOrigin.h"

#include <mutex>
#include <optional>

namespace tolvane::TolvanePagesHost {

namespace {

std::mutex& pagesOriginLock()
{
    static std::mutex m;
    return m;
}

// Hands out a bare reference, so the caller must hold `pagesOriginLock` for as long as it uses it.
std::optional<Origin>& pagesOriginReplacement()
{
    static std::optional<Origin> value;
    return value;
}

std::optional<Origin>& pagesOriginLoaded()
{
    static std::optional<Origin> value;
    return value;
}

Origin pagesOriginFromSettings()
{
    const auto text = Preferences().string(QStringLiteral("deployment.pagesOrigin"));
    if (!text || text->isEmpty()) return builtInOrigin();
    if (const auto origin = originOf(QUrl(*text))) return *origin;
    Log::failure(QStringLiteral("deployment setting deployment.pagesOrigin is not a pages origin; using the built-in one"));
    return builtInOrigin();
}

} // namespace

QString Origin::prefix() const
{
    QString out = scheme + QStringLiteral("://") + host;
    if (port >= 0) out += QLatin1Char(':') + QString::number(port);
    return out;
}

QUrl Origin::url() const
{
    QUrl u;
    u.setScheme(scheme);
    u.setHost(host);
    if (port >= 0) u.setPort(port);
    return u;
}

bool Origin::isLoopback() const
{
    return ServerOrigin::isLoopbackHost(host);
}

Origin builtInOrigin()
{
    return Origin{QStringLiteral("https"), QStringLiteral("pages.tolvane.app"), -1};
}

std::optional<Origin> originOf(const QUrl& url)
{
    if (!ServerOrigin::isAllowedServerURL(url)) return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) return std::nullopt;
    if (!url.path().isEmpty() && url.path() != QLatin1String("/")) return std::nullopt;
    return Origin{url.scheme().toLower(), url.host().toLower(), url.port()};
}

Origin origin()
{
    std::lock_guard guard(pagesOriginLock());
    if (pagesOriginReplacement()) return *pagesOriginReplacement();
    // Runs with the non-recursive mutex held, so reading the setting must not call back into
    // `origin`. A later change of the setting shows after `resetOrigin`.
    if (!pagesOriginLoaded()) pagesOriginLoaded() = pagesOriginFromSettings();
    return *pagesOriginLoaded();
}

bool setOrigin(const QUrl& url)
{
    const auto o = originOf(url);
    if (!o) return false;
    std::lock_guard guard(pagesOriginLock());
    pagesOriginReplacement() = *o;
    return true;
}

void resetOrigin()
{
    std::lock_guard guard(pagesOriginLock());
    pagesOriginReplacement().reset();
    pagesOriginLoaded().reset();
}

QString webHost()
{
    return origin().host;
}

bool isSecureEnough(const QUrl& url, const Origin& o)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && o.isLoopback() && ServerOrigin::isLoopbackHost(url.host());
}

} // namespace tolvane::TolvanePagesHost
