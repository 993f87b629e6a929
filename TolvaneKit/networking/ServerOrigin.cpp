/*
 * Decides which server URLs are acceptable and keeps resolved paths on their origin. resolve ties
 * the rules together: it checks the base, resolves the reference, then compares the result with
 * the base through sameOrigin.
 */
#include "TolvaneKit/networking/ServerOrigin.h"

#include <QtNetwork/QHostAddress>

namespace tolvane::ServerOrigin {

namespace {

int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const int fallback = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    return url.port(fallback);
}

} // namespace

bool isLoopbackHost(const QString& host)
{
    const QString h = host.toLower();
    if (h == QLatin1String("localhost")) return true;
    QHostAddress address;
    // Parses address literals and looks up no names, so a host name other than "localhost" is
    // never loopback here.
    if (!address.setAddress(h)) return false;
    return address.isLoopback();
}

bool isAllowedServerURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

QString originText(const QUrl& url)
{
    if (url.scheme().isEmpty() || url.host().isEmpty()) return QString();
    QString out = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    if (url.host().contains(QLatin1Char(':'))) out = url.scheme() + QStringLiteral("://[") + url.host() + QLatin1Char(']');
    if (url.port() >= 0) out += QLatin1Char(':') + QString::number(url.port());
    return out;
}

std::optional<QUrl> resolve(const QUrl& base, const QString& path)
{
    if (!isAllowedServerURL(base)) return std::nullopt;
    const QUrl reference(path, QUrl::StrictMode);
    if (!reference.isValid()) return std::nullopt;
    const QUrl result = base.resolved(reference);
    // A reference such as "//other/x" replaces the host and fails sameOrigin. User info is not
    // part of the origin, so it needs its own test.
    if (!result.isValid() || !sameOrigin(result, base) || !result.userInfo().isEmpty()) return std::nullopt;
    return result;
}

} // namespace tolvane::ServerOrigin
