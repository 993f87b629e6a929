#pragma once
// A stand-in home server with the demo session routes (trigger, hand-off,
// tail, kill, delete, touch, CLI lists, transfer) for the lifecycle tests.
// Every request counts as signed in; the fleet's sign-in is tested with the
// fleet itself.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/LaunchLifecycleDemo.h"
#include "homesim/demo/SessionActionsDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"
#include "tests/support/TaskFailure.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <functional>
#include <memory>

namespace tolvane::test {

inline QJsonObject jsonObject(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

class LifecycleTest : public HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        session = std::make_unique<URLSession>();
        const auto open = [](homesim::HomeServer::Handler h) { return h; };
        homesim::installSessionActionsDemo(server(), open);
        homesim::installLaunchLifecycleDemo(server(), open);
    }

    APIClient client() const { return APIClient(baseUrl(), std::make_shared<FixtureAuth>(), session.get(), nullptr, false); }

    /// Answers the next hit of `path` with `body` and `status`.
    void scriptJson(const QByteArray& method, const QString& path, const char* body, int status = 200)
    {
        server().script(method, path, homesim::SimResponse::json(jsonObject(body), status));
    }

    /// The body the server saw in the last request to `path`.
    QJsonObject lastBody(const QString& path) const
    {
        const QList<homesim::SimRequest> seen = m_serverRequests(path);
        return seen.isEmpty() ? QJsonObject() : seen.last().json().toObject();
    }

    int hits(const QString& path) const { return int(m_serverRequests(path).size()); }

    template <class E, class T> static E failureOf(QCoro::Task<T> task) { return test::failureOf<E>(std::move(task)); }

    std::unique_ptr<URLSession> session;

private:
    QList<homesim::SimRequest> m_serverRequests(const QString& path) const
    {
        return const_cast<LifecycleTest*>(this)->server().requestsTo(path);
    }
};

} // namespace tolvane::test
