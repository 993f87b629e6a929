#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>

using namespace tolvane;
using namespace tolvane::test;

namespace {

QJsonObject answer(const QJsonArray& sessions)
{
    return QJsonObject{{"ok", true}, {"sessions", sessions}, {"errors", QJsonObject{}}};
}

} // namespace

TEST(FleetSessionSearchResponse, StrictAnswerTolerantRows)
{
    struct Case {
        const char* name;
        const char* json;
        const char* error; // nullptr: decodes
    };
    const Case cases[] = {
        {"only ok and empty errors", R"({"ok":true,"errors":{}})", nullptr},
        {"no errors", R"({"ok":true,"sessions":[]})", "errors: missing"},
        {"errors null", R"({"ok":true,"errors":null})", "errors: is null"},
        {"error value not text", R"({"ok":true,"errors":{"mac":5}})", "errors.mac: expected text, found a number"},
        {"no ok", R"({"errors":{}})", "ok: missing"},
        {"generatedAt not text", R"({"ok":true,"errors":{},"generatedAt":5})",
         "generatedAt: expected text, found a number"},
        {"sessions not a list", R"({"ok":true,"errors":{},"sessions":{}})", "sessions: expected a list, found an object"},
        {"sessions null", R"({"ok":true,"errors":{},"sessions":null})", nullptr},
        {"notices null, machines absent", R"({"ok":true,"errors":{},"notices":null})", nullptr},
        {"notice without message", R"({"ok":true,"errors":{},"notices":{"mac":{"code":"x"}}})",
         "notices.mac.message: missing"},
        {"reach without state", R"({"ok":true,"errors":{},"machines":{"mac":{"label":"Mac"}}})",
         "machines.mac.state: missing"},
        {"reach with a text elapsedMs", R"({"ok":true,"errors":{},"machines":{"mac":{"state":"ok","elapsedMs":"5"}}})",
         "machines.mac.elapsedMs: expected a number, found text"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> error = decodeError<FleetSessionSearchResponse>(c.json);
        if (c.error) EXPECT_EQ(error.value_or("<decoded>"), QString::fromUtf8(c.error)) << c.name;
        else EXPECT_FALSE(error) << c.name << ": " << error.value_or("").toStdString();
    }

    const auto minimal = decodeText<FleetSessionSearchResponse>(R"({"ok":true,"errors":{},"notices":null})");
    EXPECT_TRUE(minimal.sessions.isEmpty());
    EXPECT_FALSE(minimal.notices);
    EXPECT_FALSE(minimal.machines);
    EXPECT_FALSE(minimal.generatedAt);
}

TEST(FleetSessionSearchResponse, ARowWithoutIdIsDroppedAlone)
{
    const QJsonArray rows{with(rowJson(), "id", "first"), without(rowJson(), "id"), with(rowJson(), "id", "third"),
                          with(rowJson(), "machine", "bad|key"), "not a row"};
    const FleetSessionSearchResponse a = FleetSessionSearchResponse::fromJson(answer(rows), QString());
    ASSERT_EQ(a.sessions.size(), 2);
    EXPECT_EQ(a.sessions[0].sessionID, "first");
    EXPECT_EQ(a.sessions[1].sessionID, "third");
}

TEST(FleetSessionSearchResponse, MapsAndEncodingRoundTrip)
{
    const QByteArray bytes = R"({"ok":true,"generatedAt":"2025-01-01T00:00:00Z","sessions":[],
        "errors":{"mac":"This machine is offline or still refreshing."},
        "notices":{"windows":{"code":"catalog_refreshing","message":"Refreshing","observedAt":"t"}},
        "machines":{"mac":{"state":"offline","elapsedMs":90000.5},"server":{"state":"ok","label":"Server"}}})";
    const FleetSessionSearchResponse a = FleetSessionSearchResponse::fromBytes(bytes);
    EXPECT_EQ(a.errors.value("mac"), "This machine is offline or still refreshing.");
    ASSERT_TRUE(a.notices);
    EXPECT_EQ(a.notices->value("windows").code, "catalog_refreshing");
    ASSERT_TRUE(a.machines);
    EXPECT_EQ(a.machines->value("mac").elapsedMs, 90000.5);
    EXPECT_EQ(a.machines->value("server").label, "Server");

    const FleetSessionSearchResponse again = FleetSessionSearchResponse::fromJson(a.toJson(), QString());
    EXPECT_EQ(again.generatedAt, a.generatedAt);
    EXPECT_EQ(again.errors, a.errors);
    EXPECT_EQ(again.notices, a.notices);
    EXPECT_EQ(again.machines, a.machines);
}

TEST(FleetSearchSession, SearchPredicate)
{
    QJsonObject base = rowJson();
    base.insert("tags", QJsonArray{"release", "ui"});
    const FleetSearchSession saved = FleetSearchSession::fromJson(base, QString());
    const FleetSearchSession live = FleetSearchSession::fromJson(with(base, "live", true), QString());
    const FleetSearchSession untitled = FleetSearchSession::fromJson(with(base, "title", ""), QString());

    struct Case {
        const char* query;
        FleetSearchScope scope;
        const FleetSearchSession* row;
        bool expected;
    };
    const Case cases[] = {
        {"", FleetSearchScope::all, &saved, true},
        {"  \n", FleetSearchScope::all, &saved, true},
        {"", FleetSearchScope::notLive, &live, false},
        {"", FleetSearchScope::live, &saved, false},
        {"", FleetSearchScope::live, &live, true},
        {"  CLAUDE  ", FleetSearchScope::all, &saved, true},
        {"  CLAUDE  ", FleetSearchScope::notLive, &saved, true},
        {"  CLAUDE  ", FleetSearchScope::live, &live, true},
        {"projects/tol", FleetSearchScope::all, &saved, true},   // middle of the working folder
        {"fix the", FleetSearchScope::all, &saved, true},        // adjacent words in one field
        {"the fix", FleetSearchScope::all, &saved, false},       // not split into words
        {"build studio", FleetSearchScope::all, &saved, false},  // words from two fields
        {"stud", FleetSearchScope::all, &saved, true},           // machine key
        {"STUDIO", FleetSearchScope::all, &saved, true},         // machine name
        {"s1", FleetSearchScope::all, &saved, true},             // session id
        {"RELEASE", FleetSearchScope::all, &saved, true},        // a tag
        {"Untitled", FleetSearchScope::all, &untitled, false},   // the display title is not searched
        {"claude", FleetSearchScope::notLive, &live, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.row->matches(QString::fromUtf8(c.query), c.scope), c.expected)
            << c.query << " / " << FleetSearchScopes::toString(c.scope).toStdString();
}

TEST(FleetSearchScope, RawValuesAndLabels)
{
    EXPECT_EQ(FleetSearchScopes::allCases(),
              (QList<FleetSearchScope>{FleetSearchScope::all, FleetSearchScope::live, FleetSearchScope::notLive}));
    EXPECT_EQ(FleetSearchScopes::toString(FleetSearchScope::notLive), "not-live");
    EXPECT_EQ(FleetSearchScopes::label(FleetSearchScope::notLive), "Not Live");
    EXPECT_EQ(FleetSearchScopes::fromString("not-live"), FleetSearchScope::notLive);
    EXPECT_FALSE(FleetSearchScopes::fromString("notLive"));
    EXPECT_FALSE(FleetSearchScopes::fromString("All"));
}
