// The demo fleet's alert checks: pages of the 120 alerts with their cursor and
// counts (the malformed element on the first page), the verdict filter, bad
// queries refused, a re-check that reads as checking and then graded, and the
// owner's answer with its body checked.
#include "support/HomesimFixture.h"

#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

// Exercises the alert audit routes over HTTP with signed-in requests. page() reads the list for a
// given query string, while the re-check and feedback tests post to one alert's address and then
// read that alert back, so a change is judged by what the next GET reports. Refused bodies are
// sent before the accepted one, so the final read also shows that a refusal left nothing in the
// way.
class AlertChecksDemoTest : public DemoFleetTest {
protected:
    QJsonObject page(const QString& query) { return signedIn("GET", "/api/home/notify/audit?" + query).json().toObject(); }
};

} // namespace

TEST_F(AlertChecksDemoTest, PagesFiltersAndCounts)
{
    const QJsonObject first = page("limit=50");
    EXPECT_EQ(first.value("items").toArray().size(), 51) << "fifty alerts and the element without an id";
    EXPECT_EQ(first.value("nextCursor").toString(), "o/50");
    // The counts describe the whole list and not the page: they add up to 105, more than the 50
    // asked for.
    EXPECT_EQ(first.value("counts").toObject(), (QJsonObject{{"correct", 30}, {"vague", 30}, {"wrong", 15}, {"pending", 15}, {"failed", 15}}));
    // The cursor's slash travels as %2F. Starting at 100 leaves 20 of the 120 alerts, and isNull()
    // is false for a missing key, so the last page must carry nextCursor as an explicit null.
    const QJsonObject last = page("limit=50&cursor=o%2F100");
    EXPECT_EQ(last.value("items").toArray().size(), 20);
    EXPECT_TRUE(last.value("nextCursor").isNull());
    const QJsonArray wrong = page("limit=50&verdict=wrong").value("items").toArray();
    // Must agree with the "wrong" count above, and keeps the loop below from passing on an empty
    // list.
    EXPECT_EQ(wrong.size(), 15);
    for (const QJsonValue& item : wrong) EXPECT_EQ(item.toObject().value("check").toObject().value("verdict"), "wrong");
    EXPECT_EQ(signedIn("GET", "/api/home/notify/audit?limit=0").status, 400);
    EXPECT_EQ(signedIn("GET", "/api/home/notify/audit?limit=50&verdict=Wrong").status, 400);
    // A cursor needs its "o/" prefix; a bare offset is refused.
    EXPECT_EQ(signedIn("GET", "/api/home/notify/audit?limit=50&cursor=50").status, 400);
}

TEST_F(AlertChecksDemoTest, ARecheckReadsAsCheckingThenGraded)
{
    const QString item = "/api/home/notify/audit/al-117";
    EXPECT_EQ(signedIn("POST", item + "/recheck", QJsonObject{{"force", true}}).status, 400);
    EXPECT_EQ(signedIn("POST", item + "/recheck", QJsonObject()).json().toObject().value("ok"), true);
    // Every call is a new GET, and the order of calls matters: the first read after the re-check
    // sees "pending", the second "done". An extra read between them would break the test.
    const auto state = [&] { return signedIn("GET", item).json().toObject().value("item").toObject().value("check").toObject(); };
    EXPECT_EQ(state().value("state"), "pending");
    const QJsonObject graded = state();
    EXPECT_EQ(graded.value("state"), "done");
    EXPECT_EQ(graded.value("verdict"), "vague") << "al-117 had failed; its new run grades it";
}

TEST_F(AlertChecksDemoTest, TheOwnersAnswerIsChecked)
{
    const QString feedback = "/api/home/notify/audit/al-120/feedback";
    EXPECT_EQ(signedIn("POST", feedback, QJsonObject{{"verdict", "Wrong"}}).status, 400);
    EXPECT_EQ(signedIn("POST", feedback, QJsonObject{{"verdict", "wrong"}, {"note", ""}}).status, 400);
    EXPECT_EQ(signedIn("POST", feedback, QJsonObject{{"verdict", "wrong"}, {"extra", 1}}).status, 400);
    EXPECT_EQ(signedIn("POST", feedback, QJsonObject{{"verdict", "vague"}, {"note", "half"}}).status, 200);
    const QJsonObject vesk = signedIn("GET", "/api/home/notify/audit/al-120").json().toObject().value("item").toObject().value("vesk").toObject();
    EXPECT_EQ(vesk.value("verdict"), "vague");
    EXPECT_EQ(vesk.value("note"), "half");
}

} // namespace tolvane::test
