#pragma once
// What the review-screen tools share: the demo owner's sign-in against the
// stand-in server started in the tool, an auth provider that sends that
// session's cookie, and a wait that keeps the event loop turning.

#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "homesim/HomeServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <functional>

namespace tolvane::screens {

/// Signs every request with the demo session's cookie.
class CookieAuth final : public AuthProvider {
public:
    explicit CookieAuth(QString cookie) : m_cookie(std::move(cookie)) {}
    QCoro::Task<URLRequest> authorize(URLRequest request) const override
    {
        setSessionCookie(request, m_cookie);
        co_return request;
    }
    QCoro::Task<void> signOut() const override { co_return; }

private:
    QString m_cookie;
};

/// Runs the event loop for `ms`, or until `done` holds.
inline bool wait(int ms, const std::function<bool()>& done = {})
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done && done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done && done();
}

/// The demo owner's session cookie value, or an empty text.
inline QString signIn(const homesim::HomeServer& server, const QString& password)
{
    QNetworkAccessManager network;
    QNetworkRequest request(server.url(QStringLiteral("/api/auth/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QJsonObject body{{"user", "owner"}, {"password", password}};
    QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    wait(5000, [reply] { return reply->isFinished(); });
    const QByteArray setCookie = reply->rawHeader("Set-Cookie");
    reply->deleteLater();
    if (!setCookie.startsWith("cli_session=")) return {};
    const QByteArray pair = setCookie.left(setCookie.indexOf(';'));
    return QString::fromUtf8(pair.mid(pair.indexOf('=') + 1));
}

} // namespace tolvane::screens
