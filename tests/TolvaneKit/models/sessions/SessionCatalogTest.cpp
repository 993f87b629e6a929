/*
 * Checks how the session list responses and their rows decode from JSON, and what the rows then
 * derive for display. Tables of JSON text and expected error go through expectDecoding, which
 * compares the full message, including the path to the failing field. Further checks decode good
 * input and look at fallbacks, time units, equality and round trips through toJson and fromJson.
 * Across the row types, identity and basic fields are strict, while some descriptive fields drop
 * to unset when they cannot be read. The tests share no mutable state and can run in any order.
 */
#include "TolvaneKit/models/sessions/FleetSessionCatalogResponse.h"
#include "TolvaneKit/models/sessions/HomeSessionsResponse.h"
#include "TolvaneKit/models/sessions/LiveHomeSessionsResponse.h"
#include "TolvaneKit/models/sessions/OpenCodeSessionsResponse.h"
#include "TolvaneKit/models/sessions/ServerSessionsResponse.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

struct DecodeCase {
    const char* json;
    const char* error; // nullptr: decodes
};

// T appears in no parameter, so callers must name it. The JSON is printed with a failure because
// the rows have no names.
template <class T> void expectDecoding(const DecodeCase* begin, const DecodeCase* end)
{
    for (const DecodeCase* c = begin; c != end; ++c) {
        const std::optional<QString> error = decodeError<T>(c->json);
        if (c->error) EXPECT_EQ(error.value_or("<decoded>"), QString::fromUtf8(c->error)) << c->json;
        else EXPECT_FALSE(error) << c->json << ": " << error.value_or("").toStdString();
    }
}

// Takes the array by reference so that N is deduced and a table can be passed without its length.
// The two-argument call inside picks the pointer version, so this does not recurse.
template <class T, size_t N> void expectDecoding(const DecodeCase (&cases)[N])
{
    expectDecoding<T>(cases, cases + N);
}

} // namespace

TEST(FleetSessionCatalogResponse, StrictDecoding)
{
    // A required field reports null ("is null") differently from an absent key ("missing"), while
    // the optional conversations and observedAt accept null. Paths combine map keys and list
    // positions, as in history.claude[0].modified. A history key holding "|" is refused because
    // that character separates the parts of session keys.
    const DecodeCase cases[] = {
        {R"({"ok":true,"machine":"mac","live":[],"history":{},"stale":false})", nullptr},
        {R"({"ok":true,"machine":"mac","live":[],"history":{}})", "stale: missing"},
        {R"({"ok":true,"machine":null,"live":[],"history":{},"stale":false})", "machine: is null"},
        {R"({"ok":true,"machine":"mac","live":[],"history":{"claude":[{"id":"a"}]},"stale":false})",
         "history.claude[0].modified: missing"},
        {R"({"ok":true,"machine":"mac","live":[{"cli":"claude","id":"a","created":1,"attached":false}],"history":{},"stale":false})",
         "live[0].name: missing"},
        {R"({"ok":true,"machine":"mac","live":[],"history":{},"stale":false,"ageMs":"5"})",
         "ageMs: expected a whole number, found text"},
        {R"({"ok":true,"machine":"mac","live":[],"history":{},"stale":false,"conversations":null,"observedAt":null})",
         nullptr},
        {R"({"ok":true,"machine":"mac","live":[],"history":{"a|b":[]},"stale":false})",
         "history.a|b: a machine or CLI key must not contain \"|\""},
    };
    expectDecoding<FleetSessionCatalogResponse>(cases);

    // Fills the optional fields as well, so the round trip below has a live row, a history row and
    // a conversation to carry. The conversation's empty title is valid input.
    const auto catalog = decodeText<FleetSessionCatalogResponse>(
        R"({"ok":true,"machine":"server","stale":true,"ageMs":1500,"observedAt":"t",
            "live":[{"name":"claude-s1","cli":"claude","id":"s1","created":1700000000,"attached":true,"type":"Worker"}],
            "history":{"codex":[{"id":"h1","modified":"2025-01-01T00:00:00Z"}]},
            "conversations":[{"id":"c1","cli":"opencode","title":"","created":1500,"liveRuntime":true}]})");
    EXPECT_FALSE(catalog.conversations->isEmpty());
    EXPECT_EQ(catalog.history.value("codex").first().id, "h1");
    EXPECT_EQ(catalog.live.first().type, SessionType::worker);
    EXPECT_EQ(catalog.ageMs, 1500);
    // Writes the catalog out and reads it back, then compares the three collections one by one.
    const auto again = FleetSessionCatalogResponse::fromJson(catalog.toJson(), QString());
    EXPECT_EQ(again.live, catalog.live);
    EXPECT_EQ(again.history, catalog.history);
    EXPECT_EQ(again.conversations, catalog.conversations);
    // An absent conversations key leaves the optional unset instead of producing an empty list.
    EXPECT_FALSE(decodeText<FleetSessionCatalogResponse>(R"({"ok":true,"machine":"mac","live":[],"history":{},"stale":false})")
                     .conversations);
}

TEST(ServerCatalogConversation, DecodingAndMergedRows)
{
    // A fractional created is refused, not rounded, and modified must be a whole number when
    // present. A badly typed lastUsedAt or an unrecognised type does not fail the row.
    const DecodeCase cases[] = {
        {R"({"id":"c","cli":"opencode","title":"t","created":1,"liveRuntime":false})", nullptr},
        {R"({"id":"c","cli":"opencode","title":"t","created":1.5,"liveRuntime":false})",
         "created: expected a whole number that fits 64 bits"},
        {R"({"id":"c","cli":"opencode","title":"t","created":1,"liveRuntime":false,"modified":"x"})",
         "modified: expected a whole number, found text"},
        {R"({"id":"c","cli":"opencode","title":"t","created":1,"liveRuntime":false,"type":"main","lastUsedAt":5})",
         nullptr},
        {R"({"id":"c","cli":"opencode","title":"t","created":1})", "liveRuntime: missing"},
    };
    expectDecoding<ServerCatalogConversation>(cases);

    // The tolerated values are dropped, not kept: "main" does not match the capitalised type
    // names, and a numeric lastUsedAt is not turned into text.
    const auto odd = decodeText<ServerCatalogConversation>(
        R"({"id":"c","cli":"opencode","title":"t","created":1,"liveRuntime":false,"type":"main","lastUsedAt":5})");
    EXPECT_FALSE(odd.type);
    EXPECT_FALSE(odd.lastUsedAt);

    // Conversation times are in milliseconds and merged rows use seconds, so 1500 becomes 1. The
    // empty title falls back to the id. The merged row leaves its machine unset, and its id() then
    // uses "server" as the first part.
    ServerCatalogConversation c{.id = "c1", .cli = CLIKind::opencode(), .title = "", .created = 1500};
    MergedSession m = c.mergedSession();
    EXPECT_EQ(m.title, "c1");
    EXPECT_EQ(m.created, 1);
    EXPECT_FALSE(m.machine);
    EXPECT_FALSE(m.tmuxName);
    EXPECT_EQ(m.id(), "server|opencode|c1");
    c.created = -1500;
    EXPECT_EQ(c.mergedSession().created, -1); // toward zero, not floored
    c.title = QStringLiteral("Named");
    EXPECT_EQ(c.mergedSession().title, "Named");
}

TEST(HomeSession, DecodingLabelsAndDates)
{
    // Here modified is text, so even a plausible numeric timestamp is refused, but its content is
    // not checked: "x" decodes. The optional fields accept null, though a label of the wrong type
    // is an error.
    const DecodeCase cases[] = {
        {R"({"id":"h","modified":"x"})", nullptr},
        {R"({"id":"h","modified":1700000000})", "modified: expected text, found a number"},
        {R"({"id":"h","modified":"x","label":5})", "label: expected text, found a number"},
        {R"({"id":"h","modified":"x","label":null,"cwd":null,"lastUsedAt":null})", nullptr},
    };
    expectDecoding<HomeSession>(cases);
    EXPECT_EQ(decodeError<HomeSessionsResponse>(R"({"sessions":[]})").value_or(""), "ok: missing");
    EXPECT_EQ(decodeError<HomeSessionsResponse>(R"({"ok":true,"sessions":[{"id":"a"}]})").value_or(""),
              "sessions[0].modified: missing");

    struct LabelCase {
        std::optional<QString> label;
        const char* expected;
    };
    // A label made of spaces, tabs or Unicode spaces such as the no-break space falls back to the
    // id. A lone newline does not count as blank, and a label with visible text comes back
    // untrimmed, outer spaces included.
    const LabelCase labels[] = {
        {std::nullopt, "h"},          {"   ", "h"},       {"\t", "h"}, {QStringLiteral("\u00a0\u2003"), "h"},
        {"  Two words  ", "  Two words  "}, {"\n", "\n"},
    };
    for (const LabelCase& c : labels) {
        HomeSession s{.id = "h", .label = c.label, .modified = "x"};
        EXPECT_EQ(s.displayLabel(), QString::fromUtf8(c.expected));
    }

    // The unit is judged from the size of the number: 1700000000123 is read as milliseconds and
    // 1700000000 as seconds, both falling in November 2023.
    HomeSession millis{.id = "h", .modified = "1700000000123"};
    EXPECT_EQ(millis.modifiedDate()->toMSecsSinceEpoch(), 1700000000123);
    HomeSession seconds{.id = "h", .modified = "1700000000"};
    EXPECT_EQ(seconds.modifiedDate()->toSecsSinceEpoch(), 1700000000);
    // Unreadable text still makes a valid row, but both dates are empty, so callers must test them
    // before use.
    HomeSession unreadable{.id = "h", .modified = "whenever"};
    EXPECT_FALSE(unreadable.modifiedDate());
    EXPECT_FALSE(unreadable.activityDate());
    // A readable lastUsedAt gives the activity date even when modified is unreadable, and the
    // spaces around the number are ignored.
    HomeSession used{.id = "h", .modified = "whenever", .lastUsedAt = " 1700000000123 "};
    EXPECT_EQ(used.activityDate()->toMSecsSinceEpoch(), 1700000000123);
    // The chronology reads 5e10 as seconds; the session date parser as milliseconds.
    HomeSession between{.id = "h", .modified = "50000000000", .lastUsedAt = "50000000000"};
    EXPECT_EQ(between.modifiedDate()->toSecsSinceEpoch(), 50000000000);
    // Taken as milliseconds, 50000000000 divided by 1000 gives 50000000 seconds, so the two dates
    // of one row can differ by a factor of 1000.
    EXPECT_EQ(between.activityDate()->toSecsSinceEpoch(), 50000000);
}

TEST(LiveHomeSession, Decoding)
{
    // An unknown or numeric type and a numeric lastUsedAt are tolerated, while title and local
    // must have the right type when present. A created of 0 is valid, but 0.5 is refused because
    // it is not whole.
    const DecodeCase cases[] = {
        {R"({"name":"n","cli":"claude","id":"a","created":0,"attached":false})", nullptr},
        {R"({"name":"n","cli":"claude","id":"a","created":0,"attached":false,"type":"Boss","lastUsedAt":7})", nullptr},
        {R"({"name":"n","cli":"claude","id":"a","created":0,"attached":false,"type":3})", nullptr},
        {R"({"name":"n","cli":"claude","id":"a","created":0,"attached":false,"title":5})",
         "title: expected text, found a number"},
        {R"({"name":"n","cli":"claude","id":"a","created":0.5,"attached":false})",
         "created: expected a whole number that fits 64 bits"},
        {R"({"name":"n","cli":"claude","id":"a","created":0,"attached":false,"local":"yes"})",
         "local: expected true or false, found text"},
    };
    expectDecoding<LiveHomeSession>(cases);
    EXPECT_EQ(decodeError<LiveHomeSessionsResponse>(R"({"ok":true,"sessions":[{"cli":"c","id":"a","created":0,"attached":false}]})")
                  .value_or(""),
              "sessions[0].name: missing");

    const auto bare = decodeText<LiveHomeSession>(R"({"name":"n","cli":"claude","id":"a","created":0,"attached":false})");
    // Optional fields that were not sent stay unset. In particular, local is left unknown instead
    // of becoming false.
    EXPECT_FALSE(bare.title || bare.cwd || bare.local || bare.type || bare.lastUsedAt);
    // Created counts seconds from the Unix epoch in UTC, so 0 is midnight on 1 January 1970.
    EXPECT_EQ(bare.createdDate(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc()));
    LiveHomeSession later = bare;
    // A newer lastUsedAt makes the row unequal, so a comparison notices the change, while the id
    // stays stable. The value also survives being written and read back.
    later.lastUsedAt = QStringLiteral("t");
    EXPECT_NE(later, bare);
    EXPECT_EQ(later.id, bare.id);
    EXPECT_EQ(LiveHomeSession::fromJson(later.toJson(), QString()), later);
}

TEST(OpenCodeSession, Decoding)
{
    // Only the id is needed. A wrong type for title or model is an error, but updatedAt takes a
    // boolean, unreadable text or a huge number without failing the row.
    const DecodeCase cases[] = {
        {R"({"id":"o"})", nullptr},
        {R"({"id":"o","title":5})", "title: expected text, found a number"},
        {R"({"id":"o","model":false})", "model: expected text, found true or false"},
        {R"({"id":"o","updatedAt":true})", nullptr},
        {R"({"id":"o","updatedAt":"whenever"})", nullptr},
        {R"({"id":"o","updatedAt":1e300})", nullptr},
    };
    expectDecoding<OpenCodeSession>(cases);
    // The index counts from zero and names the failing row: the first session decodes with just an
    // id, and the second is rejected for its title. One bad row fails the whole response.
    EXPECT_EQ(decodeError<OpenCodeSessionsResponse>(R"({"ok":true,"sessions":[{"id":"a"},{"id":"b","title":1}]})")
                  .value_or(""),
              "sessions[1].title: expected text, found a number");

    const auto bare = decodeText<OpenCodeSession>(R"({"id":"o","title":null})");
    EXPECT_EQ(bare.title, QString());
    EXPECT_FALSE(bare.workspace || bare.model || bare.updatedAt);
    // With no time to read, created() returns the first day of year 1 instead of an empty value,
    // which sorts before any date from the Unix epoch onward.
    EXPECT_EQ(bare.created(), QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));

    // Numbers are always milliseconds; the same digits as text are seconds.
    const auto number = decodeText<OpenCodeSession>(R"({"id":"o","updatedAt":1700000000})");
    // As milliseconds, 1700000000 is 1700000 seconds, or about 19.7 days, which falls on 20
    // January 1970.
    EXPECT_EQ(number.updatedAt->date(), QDate(1970, 1, 20));
    const auto text = decodeText<OpenCodeSession>(R"({"id":"o","updatedAt":"1700000000"})");
    EXPECT_EQ(text.updatedAt->toSecsSinceEpoch(), 1700000000);
    // A number too large for a date leaves updatedAt unset.
    EXPECT_FALSE(decodeText<OpenCodeSession>(R"({"id":"o","updatedAt":1e300})").updatedAt);
}

TEST(ServerSession, Decoding)
{
    // The window count is required here, and an empty title is accepted as long as the key is
    // present.
    const DecodeCase cases[] = {
        {R"({"name":"n","cli":"claude","id":"a","title":"","created":0,"attached":false,"windows":1})", nullptr},
        {R"({"name":"n","cli":"claude","id":"a","title":"","created":0,"attached":false})", "windows: missing"},
        {R"({"name":"n","cli":"claude","id":"a","title":"","created":1.5,"attached":false,"windows":1})",
         "created: expected a whole number that fits 64 bits"},
    };
    expectDecoding<ServerSession>(cases);
    // An absent list is an error, but an empty one is a valid answer with no sessions.
    EXPECT_EQ(decodeError<ServerSessionsResponse>("{}").value_or(""), "sessions: missing");
    EXPECT_TRUE(decodeText<ServerSessionsResponse>(R"({"sessions":[]})").sessions.isEmpty());
    EXPECT_EQ(decodeError<ServerSessionsResponse>(
                  R"({"sessions":[{"name":"n","cli":"claude","id":"a","title":"","created":0,"attached":false}]})")
                  .value_or(""),
              "sessions[0].windows: missing");

    // A session counts as named when its title is neither empty nor equal to its id. The
    // comparison is by case, so "A" names a session whose id is "a".
    ServerSession s{.name = "n", .cli = CLIKind::claude(), .id = "a", .title = "a", .created = 0, .windows = 1};
    EXPECT_FALSE(s.isNamed());
    s.title = QStringLiteral("A");
    EXPECT_TRUE(s.isNamed());
    s.title.clear();
    EXPECT_FALSE(s.isNamed());
    EXPECT_EQ(s.createdDate().toSecsSinceEpoch(), 0);
    // Equality includes the window count, so rows with the same id can still differ.
    ServerSession other = s;
    other.windows = 2;
    EXPECT_NE(other, s);
    EXPECT_EQ(other.id, s.id);
}
