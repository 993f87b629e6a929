#pragma once
// The connectors and hosted MCP stores over a client of the demo fleet on the
// stand-in server, with an error outbox and helpers for homesim's scripted
// answers (ConnectorsDemo.h), the requests a store sent and the reports.

#include "tests/support/CookieAuth.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

#include "support/DemoFleetTest.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace tolvane::test {

class ConnectorsStoreFixture : public DemoFleetTest {
protected:
    void SetUp() override
    {
        DemoFleetTest::SetUp();
        session = std::make_unique<URLSession>();
        outbox = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
    }
    void TearDown() override
    {
        outbox.reset();
        session.reset();
        DemoFleetTest::TearDown();
    }

    APIClient client() const
    {
        return APIClient(baseUrl(), std::make_shared<CookieAuth>(QString::fromLatin1(cookie.mid(int(qstrlen("cli_session="))))),
                         session.get(), nullptr, false);
    }

    /// The next `times` calls of a demo route answer `answer` (see ConnectorsDemo.h).
    void script(const QString& route, const QString& answer, int times = 1)
    {
        const Reply r = signedIn("POST", QStringLiteral("/api/homesim/connectors/script"),
                                 QJsonObject{{"route", route}, {"answer", answer}, {"times", times}});
        ASSERT_EQ(r.status, 200);
    }
    /// The same for the connections demo (ConnectionsDemo.h).
    void scriptConnections(const QString& route, const QString& answer, int times = 1)
    {
        const Reply r = signedIn("POST", QStringLiteral("/api/homesim/connections/script"),
                                 QJsonObject{{"route", route}, {"answer", answer}, {"times", times}});
        ASSERT_EQ(r.status, 200);
    }

    int hits(const QString& path, const QByteArray& method = {})
    {
        int n = 0;
        for (const auto& r : server().requestsTo(path)) n += method.isEmpty() || r.method == method;
        return n;
    }
    QJsonObject lastBody(const QString& path) { return server().requestsTo(path).last().json().toObject(); }
    /// Waits until `path` has been asked `count` times.
    bool waitForHits(const QString& path, int count) { return waitUntil([&] { return hits(path) >= count; }); }

    /// The reports posted so far, after waiting for `atLeast` of them.
    QList<QJsonObject> reports(int atLeast = 0)
    {
        waitUntil(
            [&] {
                if (reportBodies().size() >= atLeast) return true;
                runTask(outbox->flush());
                return reportBodies().size() >= atLeast;
            },
            std::chrono::seconds(5));
        return reportBodies();
    }
    QList<QJsonObject> reportBodies()
    {
        QList<QJsonObject> out;
        for (const auto& r : server().requestsTo(QStringLiteral("/api/app-log"))) out.append(r.json().toObject());
        return out;
    }

    QTemporaryDir outboxDir;
    ManualClock clock;
    std::unique_ptr<URLSession> session;
    std::unique_ptr<ErrorOutbox> outbox;
};

} // namespace tolvane::test
