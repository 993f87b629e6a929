// The demo fleet's session search is conditional, with and without the
// generated sessions: an entity tag over its rows, 304 for a matching tag, a
// full answer when a refresh is asked for, and a new tag once what it serves
// changes.
#include "homesim/demo/OrganizerDemo.h"
#include "support/DemoFleetTest.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>

namespace tolvane {
namespace {

/// The parameter: extra generated sessions the search serves (0: the demo fleet alone).
class SessionSearchETagTest : public test::DemoFleetTest, public ::testing::WithParamInterface<int> {
protected:
    // The generated count lives outside the fixture, so it is set before the base SetUp and is
    // already in place for whatever that prepares.
    void SetUp() override
    {
        homesim::setOrganizerDemoGeneratedSessions(GetParam());
        test::DemoFleetTest::SetUp();
    }
    // Undoes SetUp in reverse order. Without the reset to 0, a later test in the same process
    // would still be served the 300 extra sessions.
    void TearDown() override
    {
        test::DemoFleetTest::TearDown();
        homesim::setOrganizerDemoGeneratedSessions(0);
    }
    const QString path = QStringLiteral("/api/home/session-search?showWorkersAndAutomation=1&all=1");
};

TEST_P(SessionSearchETagTest, MatchingTagAnswers304AndRefreshAlwaysAnswersInFull)
{
    const Reply first = signedIn("GET", path);
    ASSERT_EQ(first.status, 200);
    const QByteArray tag = first.header("ETag");
    // An empty tag would make the equality checks below pass without proving anything, so the test
    // stops here.
    ASSERT_FALSE(tag.isEmpty());
    const QJsonArray rows = first.json().toObject().value("sessions").toArray();
    // The comparison is strict: with 0 generated sessions at least one row is needed, with 300 at
    // least 301.
    EXPECT_GT(rows.size(), GetParam()) << "the fixture rows and every generated one";

    const Reply again = signedIn("GET", path);
    EXPECT_EQ(again.header("ETag"), tag) << "the tag ignores the answer's time";

    // A 304 has no body but repeats the tag, so a client can keep both its rows and its tag.
    const Reply notModified = signedIn("GET", path, {}, {{"If-None-Match", tag}});
    EXPECT_EQ(notModified.status, 304);
    EXPECT_TRUE(notModified.body.isEmpty());
    EXPECT_EQ(notModified.header("ETag"), tag);

    // The inner quotes belong to the entity tag's syntax. The rows are compared instead of the
    // whole body, because the answer also carries its time.
    const Reply stale = signedIn("GET", path, {}, {{"If-None-Match", "\"other\""}});
    EXPECT_EQ(stale.status, 200);
    EXPECT_EQ(stale.json().toObject().value("sessions").toArray(), rows);

    // The path already has a query, hence the "&". The tag matches and would give 304 without the
    // refresh; it stays the same because the rows did.
    const Reply refreshed = signedIn("GET", path + "&refresh=1", {}, {{"If-None-Match", tag}});
    EXPECT_EQ(refreshed.status, 200);
    EXPECT_EQ(refreshed.header("ETag"), tag);
}

INSTANTIATE_TEST_SUITE_P(DemoAndGenerated, SessionSearchETagTest, ::testing::Values(0, 300),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names: 0 gives "DemoFleet" and 300 gives "Generated300".
                             return info.param == 0 ? std::string("DemoFleet") : "Generated" + std::to_string(info.param);
                         });

/// The generated fleet's search serves the type changes.
class GeneratedSessionSearchETagTest : public SessionSearchETagTest {};

TEST_P(GeneratedSessionSearchETagTest, ATypeChangeGivesANewTagAndAFullAnswerToTheOldOne)
{
    const Reply first = signedIn("GET", path);
    ASSERT_EQ(first.status, 200);
    const QByteArray tag = first.header("ETag");
    const QJsonArray rows = first.json().toObject().value("sessions").toArray();
    // Walks back from the last row to the nearest one of type "Main". If there is none, the index
    // ends at -1 and the assertion below stops the test before the row is read.
    qsizetype at = rows.size() - 1;
    while (at >= 0 && rows.at(at).toObject().value("type").toString() != "Main") --at;
    ASSERT_GE(at, 0) << "a generated main session";
    const QJsonObject row = rows.at(at).toObject();

    // A session is named by machine, cli and id together, so all three are copied from the row.
    const Reply changed = signedIn("POST", QStringLiteral("/api/home/sessions/type"),
                                   QJsonObject{{"machine", row.value("machine")}, {"cli", row.value("cli")},
                                               {"id", row.value("id")}, {"type", "Automation"}});
    ASSERT_EQ(changed.status, 200);
    ASSERT_TRUE(changed.json().toObject().value("ok").toBool());

    const Reply after = signedIn("GET", path, {}, {{"If-None-Match", tag}});
    ASSERT_EQ(after.status, 200) << "the old tag no longer names what is served";
    EXPECT_NE(after.header("ETag"), tag);
    // Reads the same index as before, so this also relies on the type change leaving the row order
    // alone.
    EXPECT_EQ(after.json().toObject().value("sessions").toArray().at(at).toObject().value("type").toString(), "Automation");
    EXPECT_EQ(signedIn("GET", path, {}, {{"If-None-Match", after.header("ETag")}}).status, 304);
}

// The derived class lets this test run with 300 only; under the base suite it would also run with
// 0.
INSTANTIATE_TEST_SUITE_P(Generated, GeneratedSessionSearchETagTest, ::testing::Values(300));

} // namespace
} // namespace tolvane
