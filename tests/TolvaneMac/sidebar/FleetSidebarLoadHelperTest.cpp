// The rail's off-main-thread decode and comparisons: which search rows count
// as changed, the organisation's changed keys and pinned order, and the
// failures of both routes (a body that is not a search answer, an
// organisation answer with "ok" false, a wrongly shaped one).
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneMac/auth/FleetError.h"
#include "TolvaneMac/sidebar/FleetSidebarLoadHelper.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>

using namespace tolvane;

namespace {

// Feeds hand-made search and organisation answers to FleetSidebarLoadHelper and checks what it
// decodes, compares and throws. The search tests build rows, wrap them in a body and decode it
// against a list of rows held before, without a server. The organisation tests script a reply on
// the test server and fetch it through a real APIClient, so each reply has to be scripted before
// the fetch that reads it. In both halves an earlier result is handed back as the held state, and
// the comparison with it decides the changed flag and the changed keys.
QJsonObject helperRow(const QString& machine, const QString& id, const QString& title, qint64 modified = 1)
{
    return QJsonObject{{"machine", machine}, {"machineName", machine}, {"cli", "claude"}, {"cliName", "Claude Code"},
                       {"id", id},           {"title", title},         {"live", true},  {"resumable", true},
                       {"local", false},     {"attached", false},      {"cwd", "/tmp"}, {"modified", QString::number(modified)}};
}

// The "ok" flag is part of what makes a body a search answer: an object that has a session list
// but no such flag is refused further down.
QByteArray helperBody(const QJsonArray& rows)
{
    return QJsonDocument(QJsonObject{{"ok", true}, {"sessions", rows}, {"errors", QJsonObject{}}}).toJson();
}

// Decodes against an empty held list through the helper's own synchronous decoder, so the rows
// later passed as the current list have the same form as the rows they are compared with.
QList<FleetSearchSession> helperRows(const QJsonArray& rows)
{
    return FleetSidebarLoadHelper::searchPayload(helperBody(rows), {}).response.sessions;
}

TEST(FleetSidebarLoadHelper, SearchRowsChangeByValueAndOnlySignatureChangesGiveKeys)
{
    const QJsonArray base{helperRow("server", "a", "Alpha"), helperRow("studio", "b", "Beta"), helperRow("server", "c", "Gamma")};
    const QList<FleetSearchSession> current = helperRows(base);
    QJsonArray renamed = base;
    renamed[1] = helperRow("studio", "b", "Beta two");
    QJsonArray reordered{base[2], base[0], base[1]};
    QJsonArray removed{base[0], base[2]};
    QJsonArray touched = base;
    // Differs from the base row in "modified" alone, 99 instead of 1. The decoded row is then
    // unequal by value while its title and state stay the same.
    touched[0] = helperRow("server", "a", "Alpha", 99);

    // The two expectations are independent: rowsChanged may be true while changedKeys is empty,
    // because the flag covers order, removals and fields that give no key.
    struct Case {
        const char* name;
        QList<FleetSearchSession> current;
        QJsonArray answer;
        bool changed;
        QSet<QString> keys;
    };
    // A key has the form machine|cli|id, so renaming "b" on "studio" gives "studio|claude|b". A
    // first load, a new order and a removed row all change the list but name no row.
    const Case cases[] = {
        {"first load over an empty list", {}, base, true, {}},
        {"same rows", current, base, false, {}},
        {"reordered", current, reordered, true, {}},
        {"one title changed", current, renamed, true, {"studio|claude|b"}},
        {"a row removed", current, removed, true, {}},
        {"a change outside the signature", current, touched, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FleetSidebarLoadHelper::SearchPayload payload = test::runTask(FleetSidebarLoadHelper::decodeSearch(helperBody(c.answer), c.current));
        EXPECT_EQ(payload.rowsChanged, c.changed);
        EXPECT_EQ(payload.changedKeys, c.keys);
        // The whole answer is returned in each case, even when the comparison finds nothing new.
        EXPECT_EQ(payload.response.sessions.size(), c.answer.size());
    }
}

TEST(FleetSidebarLoadHelper, ASearchBodyThatIsNotAnAnswerThrowsAndStillDecodesLeniently)
{
    // Three ways to miss the shape: text that is not JSON, an object without "ok", and valid JSON
    // whose top level is an array.
    for (const QByteArray& bad : {QByteArray("<html>Bad gateway</html>"), QByteArray("{\"sessions\":[]}"),
                                  QByteArray("[1,2,3]")}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            test::runTask(FleetSidebarLoadHelper::decodeSearch(bad, {}));
            // Reached only when nothing was thrown. An exception of another type passes the catch
            // below and fails the test as well.
            ADD_FAILURE() << "decoded";
        } catch (const APIError& e) {
            EXPECT_EQ(e.kind(), APIError::Case::decoding);
            EXPECT_TRUE(e.errorDescription().startsWith("Unexpected response shape from session search"));
        }
    }
    // A row that does not decode is skipped; a missing list reads as empty.
    const QByteArray lenient = R"({"ok":true,"errors":{},"sessions":[{"id":7},{"machine":"server","machineName":"s","cli":"claude","cliName":"C","id":"x","title":"X","live":true,"resumable":true,"local":false,"attached":false,"cwd":"/"}]})";
    // The first row has a number as its id and lacks the other fields, so it is dropped. The
    // second decodes although it has no "modified", which leaves one session.
    EXPECT_EQ(test::runTask(FleetSidebarLoadHelper::decodeSearch(lenient, {})).response.sessions.size(), 1);
    EXPECT_TRUE(test::runTask(FleetSidebarLoadHelper::decodeSearch(R"({"ok":true,"errors":{}})", {})).response.sessions.isEmpty());
}

class FleetSidebarOrganizationTest : public test::HomesimTest {
protected:
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    void answer(const QJsonObject& body, int status = 200)
    {
        server().script("GET", QStringLiteral("/api/home/session-organization"), homesim::SimResponse::json(body, status));
    }
    // A null machine or pinned value leaves the key out of the object instead of writing a JSON
    // null, which lets a test tell a missing "pinned" from one that is false.
    static QJsonObject entry(const QJsonValue& machine, const QString& id, const QJsonValue& pinned, qint64 pinOrder)
    {
        QJsonObject e{{"cli", "claude"}, {"id", id}, {"kind", "conversation"}, {"pinOrder", pinOrder}};
        if (!machine.isNull()) e.insert("machine", machine);
        if (!pinned.isNull()) e.insert("pinned", pinned);
        return e;
    }
};

TEST_F(FleetSidebarOrganizationTest, PinnedOrderIsTheServersOrderAndMachineLessEntriesAreTheServers)
{
    // The last two entries have the lowest pinOrder, 0, but one is not pinned and the other does
    // not say, so neither may appear in the pinned order. The entry without a machine must get the
    // key "server|claude|p1".
    const QJsonArray entries{entry("studio", "p2", true, 1), entry(QJsonValue(), "p1", true, 9),
                             entry("studio", "u", false, 0), entry("studio", "n", QJsonValue(), 0)};
    answer(QJsonObject{{"ok", true}, {"entries", entries}});
    const auto first = test::runTask(FleetSidebarLoadHelper::fetchOrganization(client(), {}));
    EXPECT_EQ(first.pinnedOrder, (QStringList{"studio|claude|p2", "server|claude|p1"}));
    EXPECT_TRUE(first.entriesChanged);
    EXPECT_TRUE(first.changedKeys.isEmpty()) << "nothing held before";

    answer(QJsonObject{{"ok", true}, {"entries", entries}});
    // Passing the first result's entries back makes them the held state, so an identical answer
    // must compare as unchanged.
    const auto same = test::runTask(FleetSidebarLoadHelper::fetchOrganization(client(), first.entries));
    EXPECT_FALSE(same.entriesChanged);
    EXPECT_TRUE(same.changedKeys.isEmpty());
    EXPECT_EQ(same.pinnedOrder, first.pinnedOrder) << "computed either way";

    // No entries: the pinned ones held before are the changed keys.
    answer(QJsonObject{{"ok", true}});
    // The answer has no "entries" key at all and reads as an empty list. The unpinned entries "u"
    // and "n" disappear too, but they give no changed key.
    const auto none = test::runTask(FleetSidebarLoadHelper::fetchOrganization(client(), first.entries));
    EXPECT_TRUE(none.entriesChanged);
    EXPECT_EQ(none.changedKeys, (QSet<QString>{"studio|claude|p2", "server|claude|p1"}));
    EXPECT_TRUE(none.pinnedOrder.isEmpty());
}

TEST_F(FleetSidebarOrganizationTest, RefusedAndWronglyShapedAnswersThrow)
{
    struct Case {
        const char* name;
        QJsonObject body;
        int status;
        QString description;
    };
    // Both refusals arrive with HTTP status 200, so the refusal is read from the body. The message
    // still carries that status, and a fixed text fills in when the server gives no reason.
    const Case cases[] = {
        {"ok false with an error", QJsonObject{{"ok", false}, {"error", "store offline"}}, 200, "fleet API 200: store offline"},
        {"ok false without one", QJsonObject{{"ok", false}}, 200, "fleet API 200: Invalid organization response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.body, c.status);
        try {
            test::runTask(FleetSidebarLoadHelper::fetchOrganization(client(), {}));
            ADD_FAILURE() << "no error";
        } catch (const FleetError& e) {
            EXPECT_EQ(e.status(), 200);
            EXPECT_EQ(e.errorDescription(), c.description);
        }
    }
    // An entry of the wrong shape fails the decode; the client's own error passes unchanged.
    answer(QJsonObject{{"ok", true}, {"entries", QJsonArray{QJsonObject{{"id", 5}}}}});
    // The id is a number where text is expected. Unlike a search row, which is skipped, one bad
    // entry here fails the whole answer, and with APIError rather than FleetError.
    EXPECT_THROW(test::runTask(FleetSidebarLoadHelper::fetchOrganization(client(), {})), APIError);
    answer(QJsonObject{{"error", "boom"}}, 500);
    EXPECT_THROW(test::runTask(FleetSidebarLoadHelper::fetchOrganization(client(), {})), APIError);
}

} // namespace
