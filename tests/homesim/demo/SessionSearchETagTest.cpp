// The demo fleet's session search is conditional: an entity tag over its
// rows, 304 for a matching tag, a full answer when a refresh is asked for.
#include "support/DemoFleetTest.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class SessionSearchETagTest : public test::DemoFleetTest {};

TEST_F(SessionSearchETagTest, MatchingTagAnswers304AndRefreshAlwaysAnswersInFull)
{
    const QString path = QStringLiteral("/api/home/session-search?showWorkersAndAutomation=1&all=1");
    const Reply first = signedIn("GET", path);
    ASSERT_EQ(first.status, 200);
    const QByteArray tag = first.header("ETag");
    ASSERT_FALSE(tag.isEmpty());
    EXPECT_TRUE(first.json().toObject().value("sessions").isArray());

    const Reply again = signedIn("GET", path);
    EXPECT_EQ(again.header("ETag"), tag) << "the tag ignores the answer's time";

    const Reply notModified = signedIn("GET", path, {}, {{"If-None-Match", tag}});
    EXPECT_EQ(notModified.status, 304);
    EXPECT_TRUE(notModified.body.isEmpty());
    EXPECT_EQ(notModified.header("ETag"), tag);

    const Reply stale = signedIn("GET", path, {}, {{"If-None-Match", "\"other\""}});
    EXPECT_EQ(stale.status, 200);

    const Reply refreshed = signedIn("GET", path + "&refresh=1", {}, {{"If-None-Match", tag}});
    EXPECT_EQ(refreshed.status, 200);
    EXPECT_EQ(refreshed.header("ETag"), tag);
}

} // namespace
} // namespace tolvane
