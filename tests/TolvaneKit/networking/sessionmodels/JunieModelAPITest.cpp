#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/sessionmodels/JunieModelAPI.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/SessionModelsDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"
#include "tests/support/TaskFailure.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

using namespace tolvane;

namespace {

class JunieModelAPITest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        // The second argument wraps the demo's handlers; returning h unchanged adds no check in
        // front of them.
        homesim::installSessionModelsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        MachineRow row;
        row.id = MachineID(QStringLiteral("desk one"));
        row.name = QStringLiteral("Desk One");
        MachineRegistrySnapshot::publish({row}, false);
    }
    void TearDown() override
    {
        // The snapshot is static and outlives the fixture, so without this Desk One would still be
        // known to later tests in the same process.
        MachineRegistrySnapshot::publish({}, false);
        test::HomesimTest::TearDown();
    }
    JunieModelAPI api() { return JunieModelAPI(APIClient(baseUrl(), std::make_shared<FixtureAuth>(), &session, nullptr, false)); }
    URLSession session;
};

} // namespace

TEST_F(JunieModelAPITest, ListsTheModelsWithTheMachineEscaped)
{
    const JunieModelCatalog catalog = test::runTask(api().index(MachineID(QStringLiteral("desk one"))));
    EXPECT_EQ(catalog.models.size(), 3);
    EXPECT_EQ(catalog.models.first().id, "junie-default");
    const auto seen = server().requestsTo(QStringLiteral("/api/home/harnesses/junie-models"));
    ASSERT_EQ(seen.size(), 1);
    // Compares the raw query, since a decoded value would look the same however the space had been
    // escaped.
    EXPECT_EQ(seen.first().rawPathAndQuery, "/api/home/harnesses/junie-models?machine=desk%20one");
}

// An answer without models, or refused, names the machine (its raw id when
// the registry does not know it); a wrongly shaped answer is a decoding error.
TEST_F(JunieModelAPITest, NoModelsIsATransportFailureNamingTheMachine)
{
    const QString path = QStringLiteral("/api/home/harnesses/junie-models");
    server().script("GET", path, homesim::SimResponse::json(QJsonObject{{"ok", true}, {"models", QJsonArray{}}}));
    APIError empty = test::failureOf<APIError>(api().index(MachineID(QStringLiteral("desk one"))));
    EXPECT_EQ(empty.kind(), APIError::Case::transport);
    EXPECT_EQ(empty.text(), "Junie models are unavailable on Desk One. Refresh the model list and try again.");

    // ok false outweighs a filled model list. attic was never published, so its id stands in for
    // the name.
    server().script("GET", path,
                    homesim::SimResponse::json(QJsonObject{
                        {"ok", false}, {"models", QJsonArray{QJsonObject{{"id", "a"}, {"name", "A"}}}}}));
    APIError refused = test::failureOf<APIError>(api().index(MachineID(QStringLiteral("attic"))));
    EXPECT_EQ(refused.errorDescription(),
              "Network error: Junie models are unavailable on attic. Refresh the model list and try again.");

    // A string in place of the array is a decoding error, kept apart from an empty list.
    server().script("GET", path, homesim::SimResponse::json(QJsonObject{{"ok", true}, {"models", "none"}}));
    EXPECT_EQ(test::failureOf<APIError>(api().index(MachineID(QStringLiteral("attic")))).kind(), APIError::Case::decoding);
}
