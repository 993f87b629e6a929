#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <functional>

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

namespace {

QByteArray answerBytes(const QJsonArray& sessions)
{
    return QJsonDocument(answer(sessions)).toJson(QJsonDocument::Compact);
}

} // namespace

// Machine and CLI keys and names, states and tag names recur across the rows
// of one answer: read from bytes, equal texts share one string, and every
// text reads exactly as the value form reads it.
TEST(FleetSessionSearchResponse, RecurringTextsAreSharedAndReadExactly)
{
    const QString escaped = QStringLiteral("Stu\"dio \u00e9\u65e5\U0001F600\n");
    const QString longName = QString(QLatin1Char('m')).repeated(65); // longer than a shared text may be
    QJsonArray rows;
    for (int i = 0; i < 120; ++i) {
        // Rows 0-59 alternate two machines; rows 60-119 each name a machine of their own.
        const QString machine = i < 60 ? QStringLiteral("mac-%1").arg(i % 2) : QStringLiteral("m%1").arg(i);
        QJsonObject row = rowJson();
        row.insert("machine", machine);
        row.insert("machineName", i % 3 == 0 ? escaped : i % 3 == 1 ? longName : machine.toUpper());
        row.insert("id", QStringLiteral("s%1").arg(i));
        row.insert("tags", QJsonArray{"release", QJsonObject{{"name", "ui"}}, QJsonObject{{"name", 5}}, 7});
        row.insert("live", true);
        row.insert("activity", QJsonObject{{"state", i % 2 ? "working" : "waiting"}, {"phrase", "Running tests"}});
        rows.append(row);
    }
    const QByteArray bytes = answerBytes(rows);
    const QList<FleetSearchSession> fromBytes = FleetSessionSearchResponse::fromBytes(bytes).sessions;
    const QList<FleetSearchSession> fromValue = FleetSessionSearchResponse::fromJson(json::parse(bytes), QString()).sessions;
    ASSERT_EQ(fromBytes.size(), 120);
    EXPECT_EQ(fromBytes, fromValue);
    for (int i = 0; i < 120; ++i) {
        SCOPED_TRACE(i);
        const FleetSearchSession& r = fromBytes.at(i);
        EXPECT_EQ(r.machine.rawValue, i < 60 ? QStringLiteral("mac-%1").arg(i % 2) : QStringLiteral("m%1").arg(i));
        EXPECT_EQ(r.machineName, i % 3 == 0 ? escaped : i % 3 == 1 ? longName : r.machine.rawValue.toUpper());
        EXPECT_EQ(r.tags, (QStringList{"release", "ui"}));
        ASSERT_TRUE(r.activity);
        EXPECT_EQ(r.activity->state, i % 2 ? SessionActivity::State::working : SessionActivity::State::waiting);
    }

    // Shared: one string for each recurring text (the first row's).
    const FleetSearchSession& first = fromBytes.at(0);
    for (int i : {2, 4, 58}) {
        EXPECT_EQ(fromBytes.at(i).machine.rawValue.constData(), first.machine.rawValue.constData()) << i;
        EXPECT_EQ(fromBytes.at(i).cli.rawValue.constData(), first.cli.rawValue.constData()) << i;
        EXPECT_EQ(fromBytes.at(i).cliName.constData(), first.cliName.constData()) << i;
        EXPECT_EQ(fromBytes.at(i).tags->at(1).constData(), first.tags->at(1).constData()) << i;
    }
    EXPECT_EQ(fromBytes.at(3).machineName.constData(), first.machineName.constData()); // the escaped name
    // Unique and long texts are each their own.
    EXPECT_NE(fromBytes.at(1).machineName.constData(), fromBytes.at(4).machineName.constData());
    EXPECT_NE(fromBytes.at(0).sessionID.constData(), fromBytes.at(2).sessionID.constData());

    // A row changed after decoding changes alone.
    QList<FleetSearchSession> changed = fromBytes;
    changed[2].machine.rawValue.append(QLatin1Char('x'));
    EXPECT_EQ(changed.at(0).machine.rawValue, "mac-0");
    EXPECT_EQ(changed.at(4).machine.rawValue, "mac-0");
}

// The row's annotations read alike from bytes and from a value; one that does
// not read is dropped alone, the row kept.
TEST(FleetSessionSearchResponse, AnnotationsReadAlikeFromBytesAndValues)
{
    struct Case {
        const char* name;
        const char* key;
        const char* json;
        std::function<void(const FleetSearchSession&)> check;
    };
    using State = SessionActivity::State;
    const Case cases[] = {
        {"activity in full", "activity", R"j({"state":"waiting_on_helpers","phrase":"Waiting (2)","at":"t","helperCount":2})j",
         [](const FleetSearchSession& r) {
             EXPECT_EQ(r.activity, (SessionActivity{State::waiting_on_helpers, QStringLiteral("Waiting (2)"), QStringLiteral("t"), 2}));
         }},
        {"activity of an unknown state", "activity", R"({"state":"teleporting","phrase":null})",
         [](const FleetSearchSession& r) { EXPECT_EQ(r.activity, (SessionActivity{State::unknown, {}, {}, {}})); }},
        {"activity without a state", "activity", R"({"phrase":"x"})",
         [](const FleetSearchSession& r) { EXPECT_FALSE(r.activity); }},
        {"activity with a number for a state", "activity", R"({"state":3})",
         [](const FleetSearchSession& r) { EXPECT_FALSE(r.activity); }},
        {"activity with a fraction for a count", "activity", R"({"state":"idle","helperCount":1.5})",
         [](const FleetSearchSession& r) { EXPECT_FALSE(r.activity); }},
        {"activity that is a list", "activity", R"([1])", [](const FleetSearchSession& r) { EXPECT_FALSE(r.activity); }},
        {"workers in full", "workers", R"({"total":5,"live":2,"finished":3,"idle":1})",
         [](const FleetSearchSession& r) { EXPECT_EQ(r.workers, (SessionWorkerCounts{5, 2, 3, 1})); }},
        {"workers working for live, a bad count dropped", "workers", R"({"total":4,"working":3,"finished":"2"})",
         [](const FleetSearchSession& r) { EXPECT_EQ(r.workers, (SessionWorkerCounts{4, 3, 0, std::nullopt})); }},
        {"workers live before working", "workers", R"({"working":3,"total":4,"live":1})",
         [](const FleetSearchSession& r) { EXPECT_EQ(r.workers, (SessionWorkerCounts{4, 1, 0, std::nullopt})); }},
        {"workers without a total", "workers", R"({"live":1})", [](const FleetSearchSession& r) { EXPECT_FALSE(r.workers); }},
        {"workers with a text total", "workers", R"({"total":"5"})",
         [](const FleetSearchSession& r) { EXPECT_FALSE(r.workers); }},
        {"parent in full", "parent", R"({"machine":"mac","cli":"codex","id":"p"})",
         [](const FleetSearchSession& r) {
             EXPECT_EQ(r.parent, (ParentSessionReference{QStringLiteral("mac"), QStringLiteral("codex"), QStringLiteral("p")}));
         }},
        {"parent on the server", "parent", R"({"machine":null,"cli":"codex","id":"p"})",
         [](const FleetSearchSession& r) { EXPECT_EQ(r.parent, (ParentSessionReference{{}, "codex", "p"})); }},
        {"parent without an id", "parent", R"({"cli":"codex"})", [](const FleetSearchSession& r) { EXPECT_FALSE(r.parent); }},
        {"parent with a bar in its CLI", "parent", R"({"cli":"a|b","id":"p"})",
         [](const FleetSearchSession& r) { EXPECT_FALSE(r.parent); }},
        {"parent with a bar in its machine", "parent", R"({"machine":"a|b","cli":"c","id":"p"})",
         [](const FleetSearchSession& r) { EXPECT_FALSE(r.parent); }},
        {"parent with a number for a machine", "parent", R"({"machine":1,"cli":"c","id":"p"})",
         [](const FleetSearchSession& r) { EXPECT_FALSE(r.parent); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject row = with(rowJson(), QString::fromLatin1(c.key), json::parse(QByteArray(c.json)));
        const QByteArray bytes = answerBytes(QJsonArray{row});
        const QList<FleetSearchSession> fromBytes = FleetSessionSearchResponse::fromBytes(bytes).sessions;
        const QList<FleetSearchSession> fromValue = FleetSessionSearchResponse::fromJson(answer(QJsonArray{row}), QString()).sessions;
        ASSERT_EQ(fromBytes.size(), 1);
        EXPECT_EQ(fromBytes, fromValue);
        c.check(fromBytes.at(0));
        c.check(fromValue.at(0));
    }
    // Read on their own, the records keep their error texts.
    EXPECT_EQ(decodeError<SessionActivity>(R"({"phrase":"x"})"), "state: missing");
    EXPECT_EQ(decodeError<SessionActivity>(R"({"state":null})"), "state: is null");
    EXPECT_EQ(decodeError<SessionWorkerCounts>(R"({"total":"5"})"),
              "total: Worker counts need a total; the annotation is dropped, not read as 0.");
    EXPECT_EQ(decodeError<ParentSessionReference>(R"({"cli":"codex"})"), "id: missing");
    EXPECT_EQ(decodeError<ParentSessionReference>(R"({"cli":"a|b","id":"p"})"),
              "cli: a machine or CLI key must not contain \"|\"");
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
