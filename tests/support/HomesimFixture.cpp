/*
 * Gives each test its own local HTTP server and turns asynchronous Qt network calls into blocking
 * ones. SetUp starts the server; send and signInToDemo go through the static request, which spins
 * a nested event loop until the reply finishes or a timer aborts it, then copies the outcome into
 * a Reply. An HTTP or network error does not fail the test here, so the caller has to look at the
 * Reply's fields.
 */
#include "support/HomesimFixture.h"

#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

namespace tolvane::test {

QByteArray HomesimTest::Reply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

QJsonValue HomesimTest::Reply::json() const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // An empty body is a parse error too, so it also yields undefined rather than null.
    if (error.error != QJsonParseError::NoError) return QJsonValue(QJsonValue::Undefined);
    if (doc.isObject()) return doc.object();
    if (doc.isArray()) return doc.array();
    return QJsonValue(QJsonValue::Undefined);
}

HomesimTest::Reply HomesimTest::request(QNetworkAccessManager& manager, const QUrl& url, const QByteArray& method,
                                        const QByteArray& body, const HeaderList& headers, int transferTimeoutMs,
                                        std::chrono::milliseconds limit)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // No cookie jar: only an explicit "Cookie" header is sent.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (transferTimeoutMs > 0) request.setTransferTimeout(transferTimeoutMs);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);

    Reply out;
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // abort() makes the reply emit finished, which ends the loop, so this path needs no quit of
    // its own.
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        out.timedOut = true;
        reply->abort();
    });
    guard.start(limit);
    // A reply that finished before the connect above will not signal again; entering the loop then
    // would wait out the whole limit.
    if (!reply->isFinished()) loop.exec();

    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.error = reply->error();
    out.errorString = reply->errorString();
    // An aborted reply is already closed and cannot be read, so its body stays empty.
    if (reply->isOpen()) out.body = reply->readAll();
    out.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return out;
}

void HomesimTest::SetUp()
{
    m_server = std::make_unique<homesim::HomeServer>();
    ASSERT_TRUE(m_server->listen(QHostAddress::LocalHost, 0)) << "the stand-in server could not listen";
}

void HomesimTest::TearDown()
{
    // Replies still waiting for deleteLater belong to the manager and go with it, before the
    // server closes.
    m_network.reset();
    if (m_server) m_server->close();
    m_server.reset();
}

QNetworkAccessManager& HomesimTest::network()
{
    if (!m_network) m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

HomesimTest::Reply HomesimTest::send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                                     const HeaderList& headers, int transferTimeoutMs)
{
    return request(network(), url(pathAndQuery), method, body, headers, transferTimeoutMs);
}

QByteArray HomesimTest::signInToDemo(const QString& password)
{
    const QJsonObject body{{"user", "owner"}, {"password", password}};
    const Reply in = send("POST", "/api/auth/login", QJsonDocument(body).toJson(QJsonDocument::Compact),
                          {{"Content-Type", "application/json"}});
    const QByteArray setCookie = in.header("Set-Cookie");
    if (!setCookie.startsWith("cli_session=")) return {};
    // For example "cli_session=abc; Path=/" becomes "cli_session=abc", ready to send as a Cookie
    // header.
    return setCookie.left(setCookie.indexOf(';'));
}

} // namespace tolvane::test
