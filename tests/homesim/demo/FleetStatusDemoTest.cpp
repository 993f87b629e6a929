// The demo fleet's status report route: each mode answers as the status
// widgets expect it (the report with three sessions that need the owner, a
// pending report, 404, 401, 500 with a message, a report of the wrong shape);
// an unknown mode is refused and changes nothing; both routes need the sign-in.
#include "support/HomesimFixture.h"

#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

const QString kStatusRoute = QStringLiteral("/api/home/dozozaziviz-status");
const QString kModeRoute = QStringLiteral("/api/homesim/dozozaziviz-status/mode");

class FleetStatusDemoTest : public DemoFleetTest {};

} // namespace

TEST_F(FleetStatusDemoTest, EveryModeAnswersItsOwnWay)
{
    const QJsonObject report = signedIn("GET", kStatusRoute).json().toObject();
    EXPECT_FALSE(report.value("pending").toBool());
    ASSERT_EQ(report.value("attention").toArray().size(), 3);
    EXPECT_FALSE(report.value("attention").toArray().at(2).toObject().contains("session"));

    struct Case {
        const char* mode;
        int status;
    };
    for (const Case& c : {Case{"pending", 200}, Case{"404", 404}, Case{"401", 401}, Case{"500", 500}, Case{"malformed", 200},
                          Case{"report", 200}}) {
        ASSERT_EQ(signedIn("POST", kModeRoute, QJsonObject{{"mode", c.mode}}).status, 200) << c.mode;
        const Reply answer = signedIn("GET", kStatusRoute);
        EXPECT_EQ(answer.status, c.status) << c.mode;
        const QJsonObject body = answer.json().toObject();
        if (QByteArray(c.mode) == "pending") {
            EXPECT_TRUE(body.value("pending").toBool());
            EXPECT_TRUE(body.value("attention").toArray().isEmpty());
        }
        if (QByteArray(c.mode) == "500") {
            EXPECT_EQ(body.value("error"), "The fleet status report could not be read.");
        }
        if (QByteArray(c.mode) == "malformed") {
            EXPECT_TRUE(body.value("counts").isString());
        }
    }
    EXPECT_EQ(signedIn("GET", kStatusRoute).json().toObject(), report);

    EXPECT_EQ(signedIn("POST", kModeRoute, QJsonObject{{"mode", "teapot"}}).status, 400);
    EXPECT_EQ(signedIn("GET", kStatusRoute).status, 200);
    EXPECT_EQ(send("GET", kStatusRoute).status, 401);
    EXPECT_EQ(send("POST", kModeRoute, R"({"mode":"404"})").status, 401);
    EXPECT_EQ(signedIn("GET", kStatusRoute).status, 200) << "a refused request changes no mode";
}

} // namespace tolvane::test
