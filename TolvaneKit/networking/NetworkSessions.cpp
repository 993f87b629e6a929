/*
 * Gives a network manager a cookie jar that refuses every read and write, removes its cache and
 * limits its redirects. `makeEphemeral` creates a manager and hardens it before handing it out.
 */
#include "TolvaneKit/networking/NetworkSessions.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>

namespace tolvane::NetworkSessions {

namespace {

/// Keeps nothing and offers nothing.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    bool insertCookie(const QNetworkCookie&) override { return false; }
    bool updateCookie(const QNetworkCookie&) override { return false; }
};

} // namespace

void harden(QNetworkAccessManager& manager)
{
    // The manager takes ownership of the jar, so it is not deleted here.
    manager.setCookieJar(new NoCookieJar(&manager));
    manager.setCache(nullptr);
    manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    manager.setStrictTransportSecurityEnabled(true);
}

std::unique_ptr<QNetworkAccessManager> makeEphemeral(QObject* parent)
{
    // With a parent given, the returned pointer must be destroyed or released before the parent,
    // which deletes its children.
    auto manager = std::make_unique<QNetworkAccessManager>(parent);
    harden(*manager);
    return manager;
}

} // namespace tolvane::NetworkSessions
