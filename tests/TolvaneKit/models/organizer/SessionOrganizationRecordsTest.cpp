// Organisation records and the bodies and answers of the organisation route:
// strict decoding (one bad entry fails the whole answer), keys that name one
// session, and bodies written exactly as the server expects.
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"

#include "OrganizerTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>

using namespace tolvane;
using namespace tolvane::test::organizer;

namespace {

// Checks how organisation records are read from JSON and written back. Tables of JSON texts run
// through the decode helpers and are compared with an expected verdict, flag, label or title;
// request bodies are built as values and compared with exact bytes. Reading is strict: a wrong
// type, an unknown kind or a missing required key fails the whole record, and one bad entry fails
// the answer around it. Session keys have the form "machine|cli|id", and several cases exist to
// keep that text unambiguous.
TEST(SessionOrganizationEntry, DecodesOrFailsWholeEntries)
{
    struct Case {
        const char* name;
        const char* json;
        bool decodes;
    };
    // The bar cases follow from the key format. Machine and cli come first, so a "|" inside them
    // would shift the split, and they are refused in the entry, its parent and its snapshot alike.
    // The id comes last and may hold one: cli "c" with id "a|b" gives "server|c|a|b", where the
    // first two bars still mark the parts.
    const Case cases[] = {
        {"only the three required keys", R"({"cli":"claude","id":"a","kind":"agent"})", true},
        {"every key", R"({"machine":"mac-mini","cli":"claude","id":"a","kind":"conversation","pinned":true,
            "pinnedAt":"t","pinOrder":3,"archivedAt":"x","updatedAt":"u","classificationSource":"owner",
            "archivedSnapshot":{"cli":"claude","id":"a","type":"Worker"},"missionId":"m","parent":{"cli":"c","id":"p"},
            "role":"r","status":"s","unknown":[1]})", true},
        {"nulls read as missing", R"({"cli":"c","id":"a","kind":"agent","pinned":null,"parent":null})", true},
        {"missing kind", R"({"cli":"c","id":"a"})", false},
        {"capitalised kind", R"({"cli":"c","id":"a","kind":"Agent"})", false},
        {"kind worker", R"({"cli":"c","id":"a","kind":"worker"})", false},
        {"missing cli", R"({"id":"a","kind":"agent"})", false},
        {"pinned as text", R"({"cli":"c","id":"a","kind":"agent","pinned":"true"})", false},
        {"pinOrder as text", R"({"cli":"c","id":"a","kind":"agent","pinOrder":"1"})", false},
        {"pinOrder a fraction", R"({"cli":"c","id":"a","kind":"agent","pinOrder":1.5})", false},
        {"parent as text", R"({"cli":"c","id":"a","kind":"agent","parent":"server|c|p"})", false},
        {"parent without id", R"({"cli":"c","id":"a","kind":"agent","parent":{"cli":"c"}})", false},
        {"snapshot with a bad type", R"({"cli":"c","id":"a","kind":"agent","archivedSnapshot":{"cli":"c","id":"a","type":"main"}})", false},
        {"snapshot without cli", R"({"cli":"c","id":"a","kind":"agent","archivedSnapshot":{"id":"a"}})", false},
        {"machine holding a bar", R"({"machine":"a|b","cli":"c","id":"a","kind":"agent"})", false},
        {"cli holding a bar", R"({"cli":"c|d","id":"a","kind":"agent"})", false},
        {"parent machine holding a bar", R"({"cli":"c","id":"a","kind":"agent","parent":{"machine":"x|y","cli":"c","id":"p"}})", false},
        {"snapshot cli holding a bar", R"({"cli":"c","id":"a","kind":"agent","archivedSnapshot":{"cli":"c|x","id":"a"}})", false},
        {"session id holding a bar is kept", R"({"cli":"c","id":"a|b","kind":"agent"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // decodeError holds a message when reading failed, so its absence means the text decoded.
        // The message is printed when a case disagrees.
        EXPECT_EQ(!decodeError<SessionOrganizationEntry>(c.json).has_value(), c.decodes)
            << decodeError<SessionOrganizationEntry>(c.json).value_or(QString()).toStdString();
    }
}

TEST(SessionOrganizationEntry, KeysFlagsAndRoundTrip)
{
    // An entry without a machine belongs to the home server, so it must share its key with one
    // that names "server". Otherwise the same session would be held under two keys.
    const auto plain = decode<SessionOrganizationEntry>(R"({"cli":"claude","id":"abc","kind":"agent"})");
    const auto server = decode<SessionOrganizationEntry>(R"({"machine":"server","cli":"claude","id":"abc","kind":"agent"})");
    EXPECT_EQ(plain.orgKey(), "server|claude|abc");
    EXPECT_EQ(plain.orgKey(), server.orgKey());
    // The default machine exists in the key alone and is not written out: an absent machine stays
    // absent in the JSON.
    EXPECT_EQ(plain.toJson(), json::parseObject(R"({"cli":"claude","id":"abc","kind":"agent"})"));

    struct Flag {
        const char* json;
        bool pinned;
        bool archived;
    };
    // Pinned follows the flag alone, so a pinOrder of 0 or a pinnedAt time does not pin. Archived
    // means a non-empty archivedAt; its text is not parsed as a date, which is why "whenever"
    // counts and "" does not.
    const Flag flags[] = {
        {R"({"cli":"c","id":"a","kind":"agent"})", false, false},
        {R"({"cli":"c","id":"a","kind":"agent","pinned":false,"archivedAt":""})", false, false},
        {R"({"cli":"c","id":"a","kind":"agent","pinned":null,"archivedAt":null})", false, false},
        {R"({"cli":"c","id":"a","kind":"agent","pinned":true,"archivedAt":"whenever"})", true, true},
        {R"({"cli":"c","id":"a","kind":"agent","pinOrder":0,"pinnedAt":"t"})", false, false},
    };
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.json);
        const auto e = decode<SessionOrganizationEntry>(f.json);
        EXPECT_EQ(e.isPinned(), f.pinned);
        EXPECT_EQ(e.isArchived(), f.archived);
    }

    // The pinOrder here is 2^53 + 1, the first whole number a double cannot hold. Read through a
    // double it would come back as 9007199254740992, so the check below proves that the integer is
    // kept exact.
    const QByteArray full = R"({"machine":"m","cli":"c","id":"a","kind":"conversation","pinned":false,"pinnedAt":"t",
        "pinOrder":9007199254740993,"archivedAt":"x","updatedAt":"u","classificationSource":"s",
        "archivedSnapshot":{"machine":"n","cli":"c","id":"a","title":"T","modified":"m","type":"Automation"},
        "missionId":"mi","parent":{"cli":"c","id":"p"},"role":"r","status":"st"})";
    const auto e = decode<SessionOrganizationEntry>(full);
    EXPECT_EQ(e.pinOrder, 9007199254740993LL);
    // Sets every key the entry can carry in the earlier full case and compares whole records, so a
    // field lost by toJson or fromJson shows up as an inequality.
    EXPECT_EQ(SessionOrganizationEntry::fromJson(e.toJson(), {}), e);

    SessionOrganizationEntry later = e;
    // Equality covers updatedAt while the key does not. A changed entry therefore compares as
    // different yet still names the same session.
    later.updatedAt = QStringLiteral("v");
    EXPECT_NE(later, e);
    EXPECT_EQ(later.orgKey(), e.orgKey());
}

TEST(SessionOrganizationRecords, ParentLabelsAndArchivedTitles)
{
    struct Parent {
        const char* json;
        bool known;
        const char* label;
    };
    // An empty id and the exact lower-case text "unknown" both mean that the parent is not known.
    // The comparison respects case, so "Unknown" is taken as a real id and gets a full key in its
    // label.
    const Parent parents[] = {
        {R"({"cli":"codex","id":"7f3a"})", true, "Parent server|codex|7f3a"},
        {R"({"machine":"mac","cli":"codex","id":"7f3a"})", true, "Parent mac|codex|7f3a"},
        {R"({"cli":"codex","id":"unknown"})", false, "Parent unknown"},
        {R"({"cli":"codex","id":""})", false, "Parent unknown"},
        {R"({"cli":"codex","id":"Unknown"})", true, "Parent server|codex|Unknown"},
    };
    for (const Parent& p : parents) {
        SCOPED_TRACE(p.json);
        const auto parent = decode<ParentSessionReference>(p.json);
        EXPECT_EQ(parent.isKnown(), p.known);
        EXPECT_EQ(parent.displayLabel(), QString::fromUtf8(p.label));
    }

    struct Title {
        const char* json;
        const char* title;
    };
    // The title falls back when it is missing, empty or merely repeats the id, as with id "a" and
    // title "a". The fallback is built from the cli with its first letter raised. Nothing is
    // trimmed, so three spaces stay a title.
    const Title titles[] = {
        {R"({"cli":"claude","id":"a","title":"Fix it"})", "Fix it"},
        {R"({"cli":"claude","id":"a","title":"a"})", "Untitled Claude session"},
        {R"({"cli":"claude","id":"a","title":""})", "Untitled Claude session"},
        {R"({"cli":"opencode","id":"a"})", "Untitled Opencode session"},
        {R"({"cli":"claude","id":"a","title":"   "})", "   "},
    };
    for (const Title& t : titles) {
        SCOPED_TRACE(t.json);
        EXPECT_EQ(decode<ArchivedSessionSnapshot>(t.json).displayTitle(), QString::fromUtf8(t.title));
    }
}

TEST(SessionOrganizationRecords, EnumerationsReadOnlyTheirWireValues)
{
    // The hyphenated wire text is accepted; the enumerator's spelling and a capitalised variant
    // give no value.
    EXPECT_EQ(SessionOrganizationActions::fromString("review-archive"), SessionOrganizationAction::reviewArchive);
    EXPECT_EQ(SessionOrganizationActions::fromString("reviewArchive"), std::nullopt);
    EXPECT_EQ(SessionOrganizationActions::fromString("Pin"), std::nullopt);
    // This list is written by hand, so a new action must be added here to have its round trip
    // checked.
    for (auto action : {SessionOrganizationAction::pin, SessionOrganizationAction::unpin, SessionOrganizationAction::classify,
                        SessionOrganizationAction::archive, SessionOrganizationAction::reviewArchive,
                        SessionOrganizationAction::restore})
        EXPECT_EQ(SessionOrganizationActions::fromString(SessionOrganizationActions::toString(action)), action);
    EXPECT_EQ(SessionOrganizationKinds::displayName(SessionOrganizationKind::agent), "Agent");
    EXPECT_EQ(SessionOrganizationKinds::allCases(),
              (QList<SessionOrganizationKind>{SessionOrganizationKind::agent, SessionOrganizationKind::conversation}));
    // An unset archiveOnly is left out of the JSON and is not written as false.
    EXPECT_EQ(SessionOrganizationPolicy{}.toJson(), QJsonObject{});
    EXPECT_EQ(decode<SessionOrganizationPolicy>(R"({"archiveOnly":true})").archiveOnly, true);
    EXPECT_TRUE(decodeError<SessionOrganizationPolicy>(R"({"archiveOnly":"yes"})"));
}

TEST(SessionOrganizationBodies, ActionBodiesAreWrittenExactly)
{
    using A = SessionOrganizationAction;
    struct Case {
        SessionOrganizationActionRequest request;
        const char* bytes;
    };
    // Fields that are unset are left out, but a set value is written even when it is false: the
    // two reviewArchive rows differ just in that, and the restore row has no reviewed key at all.
    const Case cases[] = {
        {{QStringLiteral("server"), "claude", "a", A::pin, {}, {}}, R"({"machine":"server","cli":"claude","id":"a","action":"pin"})"},
        {{std::nullopt, "claude", "a", A::unpin, {}, {}}, R"({"cli":"claude","id":"a","action":"unpin"})"},
        {{QStringLiteral("m"), "codex", "b", A::classify, SessionOrganizationKind::conversation, {}},
         R"({"machine":"m","cli":"codex","id":"b","action":"classify","kind":"conversation"})"},
        {{QStringLiteral("m"), "codex", "b", A::reviewArchive, {}, true},
         R"({"machine":"m","cli":"codex","id":"b","action":"review-archive","reviewed":true})"},
        {{QStringLiteral("m"), "codex", "b", A::reviewArchive, {}, false},
         R"({"machine":"m","cli":"codex","id":"b","action":"review-archive","reviewed":false})"},
        {{QStringLiteral("m"), "codex", "b", A::restore, {}, {}}, R"({"machine":"m","cli":"codex","id":"b","action":"restore"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The comparison is on bytes because key order is part of the expectation. Comparing
        // parsed objects would hide it, since QJsonObject does not keep the order in which keys
        // were written.
        EXPECT_EQ(c.request.toBytes(), QByteArray(c.bytes));
        EXPECT_EQ(SessionOrganizationActionRequest::fromJson(json::parse(c.bytes), {}), c.request);
    }
    // Reordering pins has its own request type with a list, so its action text is refused as an
    // action on one session.
    EXPECT_TRUE(decodeError<SessionOrganizationActionRequest>(R"({"cli":"c","id":"a","action":"reorder-pins"})"));

    // An empty order is still sent as a list; the key is not dropped.
    EXPECT_EQ(SessionOrganizationReorderPinsRequest{}.toBytes(), QByteArray(R"({"action":"reorder-pins","order":[]})"));
    // Each item is given here as machine, cli, id but written as cli, id, machine, unlike the
    // single-session bodies, which begin with the machine.
    const SessionOrganizationReorderPinsRequest save{{{"server", "claude", "a"}, {"mac", "codex", "b"}}};
    EXPECT_EQ(save.toBytes(), QByteArray(R"({"action":"reorder-pins","order":[{"cli":"claude","id":"a","machine":"server"},)"
                                         R"({"cli":"codex","id":"b","machine":"mac"}]})"));
}

TEST(SessionOrganizationAnswers, StrictAnswersAndThePinnedOrder)
{
    struct Case {
        const char* name;
        const char* json;
        bool decodes;
    };
    // The ok flag is required and must be a boolean, even when the entries are good. A false ok
    // needs no error text to decode. One entry of kind "helper" loses its good neighbour too, so a
    // caller gets no partial list.
    const Case reads[] = {
        {"ok only", R"({"ok":true})", true},
        {"ok false without error", R"({"ok":false})", true},
        {"missing ok with good entries", R"({"entries":[{"cli":"c","id":"a","kind":"agent"}]})", false},
        {"ok as text", R"({"ok":"true"})", false},
        {"one bad kind among good entries",
         R"({"ok":true,"entries":[{"cli":"c","id":"a","kind":"agent"},{"cli":"c","id":"b","kind":"helper"}]})", false},
        {"a parent given as text", R"({"ok":true,"entries":[{"cli":"c","id":"a","kind":"agent","parent":"p"}]})", false},
        {"entries not a list", R"({"ok":true,"entries":{}})", false},
        {"policy of the wrong type", R"({"ok":true,"policy":[]})", false},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!decodeError<SessionOrganizationResponse>(c.json).has_value(), c.decodes);
    }
    // Missing parts stay unset instead of becoming empty values, so toJson can give back the same
    // object. pinnedOrder must cope with unset entries and return an empty list.
    const auto okOnly = decode<SessionOrganizationResponse>(R"({"ok":true})");
    EXPECT_FALSE(okOnly.entries);
    EXPECT_FALSE(okOnly.policy);
    EXPECT_FALSE(okOnly.error);
    EXPECT_TRUE(okOnly.pinnedOrder().isEmpty());
    EXPECT_EQ(okOnly.toJson(), json::parseObject(R"({"ok":true})"));

    // pinnedOrder keeps the order in which pinned entries arrive. Sorting by pinOrder 9, 1, 0
    // would give B, A, C, but the expected keys are C, A, B. Entry x has no pinned flag and D has
    // it false, so both stay out, whatever D's pinOrder says.
    const auto ordered = decode<SessionOrganizationResponse>(R"({"ok":true,"entries":[
        {"cli":"c","id":"x","kind":"agent"},
        {"cli":"c","id":"C","kind":"agent","pinned":true,"pinOrder":9},
        {"machine":"m","cli":"c","id":"A","kind":"agent","pinned":true,"pinOrder":1},
        {"cli":"c","id":"B","kind":"agent","pinned":true,"pinOrder":0},
        {"cli":"c","id":"D","kind":"agent","pinned":false,"pinOrder":-1}]})");
    EXPECT_EQ(ordered.pinnedOrder(), (QStringList{"server|c|C", "m|c|A", "server|c|B"}));

    const char* const actions[] = {R"({"ok":true})", R"({"ok":false,"error":"nope"})",
                                   R"({"ok":true,"entry":{"machine":"other","cli":"c","id":"z","kind":"agent"}})"};
    for (const char* a : actions) EXPECT_FALSE(decodeError<SessionOrganizationActionResponse>(a)) << a;
    EXPECT_TRUE(decodeError<SessionOrganizationActionResponse>(R"({"entry":{"cli":"c","id":"z","kind":"agent"}})"));
    EXPECT_TRUE(decodeError<SessionOrganizationActionResponse>(R"({"ok":true,"entry":{"cli":"c","id":"z","kind":"x"}})"));
    // Reads the third text again for its entry, so that element must keep carrying one: the next
    // line dereferences it unchecked.
    const auto applied = decode<SessionOrganizationActionResponse>(actions[2]);
    EXPECT_EQ(applied.entry->orgKey(), "other|c|z");
}

} // namespace
