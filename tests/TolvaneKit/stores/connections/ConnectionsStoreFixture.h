#pragma once
// The connections store over a client of the demo fleet on the stand-in
// server, with an error outbox, a scriptable sign-in window and helpers for
// homesim's scripted answers and the reports the store sent.

#include "tests/support/CookieAuth.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/stores/connections/GoogleCloudStore.h"
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"

#include "support/DemoFleetTest.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace tolvane::test {

/// A sign-in window that answers at once with `answer` and records the addresses.
class ScriptedWebAuth final : public GoogleWebAuth {
public:
    QCoro::Task<GoogleCallbackResult> authenticate(QUrl authURL, QString callbackScheme) override
    {
        opened.append(authURL);
        schemes.append(callbackScheme);
        co_return answer;
    }
    GoogleCallbackResult answer{true, QStringLiteral("demo@example.com"), std::nullopt, std::nullopt};
    QList<QUrl> opened;
    QStringList schemes;
};

class CountingCloudStore final : public GoogleCloudStore {
public:
    QCoro::Task<void> refresh(bool keepMessage) override
    {
        calls.append(keepMessage);
        co_return;
    }
    QList<bool> calls;
};

class ConnectionsStoreFixture : public DemoFleetTest {
protected:
    void SetUp() override
    {
        DemoFleetTest::SetUp();
        session = std::make_unique<URLSession>();
        outbox = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
        store = std::make_unique<ConnectionsStore>(client(), outbox.get(), &webAuth);
    }
    void TearDown() override
    {
        store.reset();
        outbox.reset();
        session.reset();
        DemoFleetTest::TearDown();
    }

    APIClient client() const
    {
        return APIClient(baseUrl(), std::make_shared<CookieAuth>(QString::fromLatin1(cookie.mid(int(qstrlen("cli_session="))))),
                         session.get(), nullptr, false);
    }

    /// The next `times` calls of a demo route answer `answer` (see ConnectionsDemo.h).
    void script(const QString& route, const QString& answer, int times = 1)
    {
        const Reply r = signedIn("POST", QStringLiteral("/api/homesim/connections/script"),
                                 QJsonObject{{"route", route}, {"answer", answer}, {"times", times}});
        ASSERT_EQ(r.status, 200);
    }

    void refresh() { runTask(store->refresh()); }

    /// The details of the reports posted so far, after waiting for `atLeast` of them.
    QStringList reports(int atLeast = 0)
    {
        // A report made while a flush runs waits on disk for the next flush.
        waitUntil(
            [&] {
                if (reportBodies().size() >= atLeast) return true;
                runTask(outbox->flush());
                return reportBodies().size() >= atLeast;
            },
            std::chrono::seconds(5));
        QStringList out;
        for (const QJsonObject& body : reportBodies()) out.append(body.value("detail").toString());
        return out;
    }
    QList<QJsonObject> reportBodies()
    {
        QList<QJsonObject> out;
        for (const auto& r : server().requestsTo(QStringLiteral("/api/app-log"))) out.append(r.json().toObject());
        return out;
    }
    int hits(const QString& path, const QByteArray& method = {})
    {
        int n = 0;
        for (const auto& r : server().requestsTo(path)) n += method.isEmpty() || r.method == method;
        return n;
    }
    QJsonObject lastBody(const QString& path) { return server().requestsTo(path).last().json().toObject(); }

    QTemporaryDir outboxDir;
    ManualClock clock;
    std::unique_ptr<URLSession> session;
    std::unique_ptr<ErrorOutbox> outbox;
    ScriptedWebAuth webAuth;
    std::unique_ptr<ConnectionsStore> store;
};

} // namespace tolvane::test
