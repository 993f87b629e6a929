// The demo's account profile: a PUT applies the fields it names, and the
// demo's switch makes the next saves fail with nothing changed.
#include "support/HomesimFixture.h"

#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

class AccountProfileDemoTest : public DemoFleetTest {
};

} // namespace

TEST_F(AccountProfileDemoTest, FailingSavesChangeNothingUntilTheyAreUsedUp)
{
    EXPECT_EQ(send("POST", "/api/homesim/account-profile/fail-saves", R"({"times":1})").status, 401);
    const auto profile = [&] { return signedIn("GET", "/api/home/account-profile").json().toObject().value("profile").toObject(); };
    const qint64 revision = profile().value("revision").toInteger();
    EXPECT_EQ(signedIn("POST", "/api/homesim/account-profile/fail-saves", R"({"times":"two"})").status, 400);
    ASSERT_EQ(signedIn("POST", "/api/homesim/account-profile/fail-saves", R"({"times":2})").status, 200);
    const QByteArray queue = QByteArray(R"({"revision":)") + QByteArray::number(revision) + R"(,"sendWhileWorking":"queue"})";
    EXPECT_EQ(signedIn("PUT", "/api/home/account-profile", queue).status, 503);
    EXPECT_EQ(signedIn("PUT", "/api/home/account-profile", queue).status, 503);
    EXPECT_FALSE(profile().contains("sendWhileWorking"));
    EXPECT_EQ(profile().value("revision").toInteger(), revision);
    const auto saved = signedIn("PUT", "/api/home/account-profile", queue);
    ASSERT_EQ(saved.status, 200);
    EXPECT_EQ(profile().value("sendWhileWorking"), "queue");
    EXPECT_EQ(profile().value("revision").toInteger(), revision + 1);
}

} // namespace tolvane::test
