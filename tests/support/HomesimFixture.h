#pragma once
// GoogleTest fixture: a stand-in home server on 127.0.0.1 (free port) for the
// length of one test, and a blocking HTTP helper on QNetworkAccessManager.

#include "homesim/HomeServer.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;

namespace tolvane::test {

class HomesimTest : public ::testing::Test {
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    /// What a client saw of one request.
    struct Reply {
        int status = 0; // 0 when no HTTP answer arrived
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorString;
        QByteArray body;
        HeaderList headers;
        bool timedOut = false; // the helper's own limit passed and it aborted

        /// Header value by case-insensitive name; empty when absent.
        QByteArray header(const QByteArray& name) const;
        /// The body parsed as JSON (undefined when it is not JSON).
        QJsonValue json() const;
    };

    /// Sends one request with `manager` and waits for its end (at most
    /// `limit`). Redirects are not followed and no cookie jar is used (only
    /// an explicit "Cookie" header is sent). `transferTimeoutMs` > 0 sets the
    /// request's own transfer time-out.
    static Reply request(QNetworkAccessManager& manager, const QUrl& url, const QByteArray& method = "GET",
                         const QByteArray& body = {}, const HeaderList& headers = {}, int transferTimeoutMs = 0,
                         std::chrono::milliseconds limit = std::chrono::seconds(20));

protected:
    void SetUp() override;
    void TearDown() override;

    homesim::HomeServer& server() { return *m_server; }
    QUrl baseUrl() const { return m_server->baseUrl(); }
    /// baseUrl() + "/path?query".
    QUrl url(const QString& pathAndQuery) const { return m_server->url(pathAndQuery); }
    /// One manager per test, so connections are not shared between tests.
    QNetworkAccessManager& network();

    Reply send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
               const HeaderList& headers = {}, int transferTimeoutMs = 0);
    Reply get(const QString& pathAndQuery) { return send("GET", pathAndQuery); }
    /// Signs in to a demo fleet installed on the server as "owner" with this
    /// password; returns the "cli_session=…" cookie pair, empty when refused.
    QByteArray signInToDemo(const QString& password);

private:
    std::unique_ptr<homesim::HomeServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace tolvane::test
