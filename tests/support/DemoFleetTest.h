#pragma once
// A test against the stand-in server with the demo fleet installed and signed
// in as its owner: requests carry the session cookie and a JSON content type.

#include "homesim/DemoFleet.h"
#include "tests/support/HomesimFixture.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane::test {

class DemoFleetTest : public HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        fleet.install(server());
        cookie = signInToDemo(QStringLiteral("pw"));
        ASSERT_TRUE(cookie.startsWith("cli_session="));
    }

    Reply signedIn(const QByteArray& method, const QString& path, const QByteArray& body = {}, HeaderList extra = {})
    {
        HeaderList headers{{"Cookie", cookie}, {"Content-Type", "application/json"}};
        headers.append(extra);
        return send(method, path, body, headers);
    }
    /// The body as compact JSON.
    Reply signedIn(const QByteArray& method, const QString& path, const QJsonObject& body)
    {
        return signedIn(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    homesim::DemoFleet fleet{QStringLiteral("pw")};
    QByteArray cookie;
};

} // namespace tolvane::test
