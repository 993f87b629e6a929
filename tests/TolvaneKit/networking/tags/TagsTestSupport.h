/*
 * Gives the tags tests a fixture whose server answers the demo routes and whose client talks to it
 * over a real URLSession. Tests replace single answers with scriptJson(), make calls through
 * client(), then inspect what was sent with lastBody() or unwrap an expected exception with
 * failureOf(). The session belongs to the fixture and is shared by every client it hands out.
 */
#pragma once
// A stand-in server with the demo tag, organisation and session-extra routes
// (every request counts as signed in) and a plain client for it.

#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/DesktopServicesDemo.h"
#include "homesim/demo/OrganizerDemo.h"
#include "homesim/demo/TagsUsageDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"
#include "tests/support/TaskFailure.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <memory>
#include <stdexcept>

namespace tolvane::test {

class TagsUsageTest : public HomesimTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the demo routes are installed on its server.
        HomesimTest::SetUp();
        session = std::make_unique<URLSession>();
        const auto open = [](homesim::HomeServer::Handler h) { return h; };
        homesim::installOrganizerDemo(server(), open);
        homesim::installTagsUsageDemo(server(), open);
        homesim::installDesktopServicesDemo(server(), open);
    }

    // Each client borrows the fixture's session by raw pointer, so it must not be used after the
    // fixture is gone.
    APIClient client() const
    {
        return APIClient(baseUrl(), std::make_shared<FixtureAuth>(), session.get(), nullptr, false);
    }

    // The body must be the text of a JSON object: an array or malformed text turns into an empty
    // object here without any error.
    void scriptJson(const QByteArray& method, const QString& path, const char* body, int status = 200, int times = 1)
    {
        server().script(method, path,
                        homesim::SimResponse::json(QJsonDocument::fromJson(QByteArray(body)).object(), status), times);
    }

    // Gives an empty object when nothing was sent to the path, and also when the last body was not
    // a JSON object.
    QJsonObject lastBody(const QString& path)
    {
        const QList<homesim::SimRequest> seen = server().requestsTo(path);
        return seen.isEmpty() ? QJsonObject() : seen.last().json().toObject();
    }

    // The caller names only the exception type E; T follows from the task.
    template <class E, class T> static E failureOf(QCoro::Task<T> task) { return test::failureOf<E>(std::move(task)); }

    std::unique_ptr<URLSession> session;
};

} // namespace tolvane::test
