/*
 * Checks how one machine row is read from JSON and how the registry answer collects such rows.
 * Most members of a row are lenient: an absent or unreadable value takes a fallback, and some
 * fallbacks build on others, as the short name does on the name and the name on the key. The id is
 * the exception, and the registry reader leaves out rows that lack a usable one. The server's own
 * row has an extra rule, applied both when reading and when constructing. has(), isReady() and
 * symbolName() are then tested on rows read this way.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/machines/MachineRegistryResponse.h"
#include "TolvaneKit/models/machines/MachineRow.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

MachineRow machineRowOf(const char* json)
{
    return json::decode<MachineRow>(json::parse(QByteArray(json)), QStringLiteral("row"));
}

} // namespace

TEST(MachineRow, ServerRowIsNeverDisconnectedAndTakesEveryFallback)
{
    // The server row drops both the flag and its time, although the JSON sets them. Keeping the
    // time alone would leave a row that is connected yet has a moment of disconnection.
    const MachineRow r = machineRowOf(R"({"id":"server","disconnected":true,"disconnectedAt":"2024-05-01T10:00:00Z"})");
    EXPECT_EQ(r.id, MachineID::server());
    EXPECT_FALSE(r.disconnected);
    EXPECT_EQ(r.disconnectedAt, std::nullopt);
    EXPECT_EQ(r.name, "server");
    EXPECT_EQ(r.shortName, "server");
    EXPECT_EQ(r.os, MachineOS::unknown);
    EXPECT_EQ(r.icon, "");
    EXPECT_EQ(r.sortOrder, 0);
    // No capability list is kept apart from an empty one, since has() answers differently for the
    // two. Installed CLIs make no such distinction and fall back to an empty list.
    EXPECT_EQ(r.capabilities, std::nullopt);
    EXPECT_TRUE(r.installedClis.isEmpty());

    // Any other key keeps what the server sent.
    const MachineRow other = machineRowOf(R"({"id":"k1","disconnected":true,"disconnectedAt":"t"})");
    EXPECT_TRUE(other.disconnected);
    EXPECT_TRUE(other.isDisconnected());
    EXPECT_EQ(other.disconnectedAt, "t");
    // The constructor applies the same server rule.
    const MachineRow built(MachineID::server(), std::nullopt, std::nullopt, MachineOS::linux, {}, 0, false, false,
                           {}, {}, {}, {}, {}, {}, true, QStringLiteral("t"));
    EXPECT_FALSE(built.disconnected);
    EXPECT_EQ(built.disconnectedAt, std::nullopt);
}

TEST(MachineRow, NamesFallBackToTheKeyAndShortNamesToTwelveCharacters)
{
    // The name falls back to the key when it is absent, empty or not text. The short name then
    // falls back to the first twelve characters of the resulting name, so
    // "a-very-long-machine-key" gives "a-very-long-". In the last case the joined emoji takes five
    // UTF-16 units but counts as one character; with the space and the ten letters up to j that
    // makes twelve.
    struct Case {
        const char* json;
        QString name;
        QString shortName;
    } cases[] = {
        {R"({"id":"k","name":"Workstation-Upstairs"})", "Workstation-Upstairs", "Workstation-"},
        {R"({"id":"k","name":"Workstation-Upstairs","shortName":""})", "Workstation-Upstairs", "Workstation-"},
        {R"({"id":"k","name":"Studio","shortName":"St"})", "Studio", "St"},
        {R"({"id":"a-very-long-machine-key","name":""})", "a-very-long-machine-key", "a-very-long-"},
        {R"({"id":"k","name":42,"shortName":false})", "k", "k"},
        // Twelve user-perceived characters, not twelve UTF-16 units.
        {"{\"id\":\"k\",\"name\":\"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB abcdefghijklmn\"}",
         QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB abcdefghijklmn"),
         QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB abcdefghij")},
    };
    for (const Case& c : cases) {
        const MachineRow r = machineRowOf(c.json);
        EXPECT_EQ(r.name, c.name) << c.json;
        EXPECT_EQ(r.shortName, c.shortName) << c.json;
    }
}

TEST(MachineRow, OperatingSystemResolvesFromOsThenKind)
{
    // Aliases such as "mac" and "WIN" are matched without regard to case. "kind" is consulted only
    // when "os" is absent or not text; an unknown text in "os" ends the search with unknown.
    struct Case {
        const char* json;
        MachineOS os;
    } cases[] = {
        {R"({"id":"k","os":"Darwin"})", MachineOS::macos},
        {R"({"id":"k","os":"mac"})", MachineOS::macos},
        {R"({"id":"k","os":"linux"})", MachineOS::linux},
        {R"({"id":"k","os":"beos","kind":"linux"})", MachineOS::unknown}, // "os" wins even unrecognised
        {R"({"id":"k","kind":"WIN"})", MachineOS::windows},
        {R"({"id":"k","os":" linux"})", MachineOS::unknown}, // nothing is trimmed
        {R"({"id":"k","os":7,"kind":"windows"})", MachineOS::windows}, // an unreadable "os" counts as absent
        {R"({"id":"k"})", MachineOS::unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(machineRowOf(c.json).os, c.os) << c.json;
    EXPECT_EQ(machineOSFromString("macos"), MachineOS::macos);
    // The plain conversion knows the canonical name but not this alias, which only the row reader
    // resolves.
    EXPECT_EQ(machineOSFromString("Darwin"), std::nullopt);
    EXPECT_EQ(toString(MachineOS::unknown), "unknown");
}

TEST(MachineRow, UnreadableMembersTakeTheirFallbacks)
{
    // Values are not converted: the text "3" does not become a sort order, 12.5 is not rounded to
    // a latency and 1 does not mean true.
    const MachineRow r = machineRowOf(R"({"id":"k","sortOrder":"3","latencyMs":12.5,"online":"yes","builtin":1,
        "capabilities":["sessions",3],"installedClis":["claude",null],"offlineReason":"asleep","icon":[]})");
    EXPECT_EQ(r.sortOrder, 0);
    EXPECT_EQ(r.latencyMs, std::nullopt);
    EXPECT_EQ(r.online, std::nullopt);
    EXPECT_FALSE(r.builtin);
    // One element that is not text discards the whole list, so "sessions" is lost as well and the
    // row looks as if it had sent no list.
    EXPECT_EQ(r.capabilities, std::nullopt);
    EXPECT_TRUE(r.installedClis.isEmpty());
    // The reason is read from an object with a reason member; bare text in its place counts as
    // unreadable.
    EXPECT_EQ(r.offlineReason, std::nullopt);
    EXPECT_EQ(r.icon, "");

    const MachineRow good = machineRowOf(R"({"id":"k","sortOrder":4,"latencyMs":30,"online":false,"state":"pending",
        "capabilities":["terminal","terminal"],"installedClis":["codex","claude"],
        "offlineReason":{"reason":"sleeping","since":"x"},"healthError":"timeout"})");
    EXPECT_EQ(good.sortOrder, 4);
    EXPECT_EQ(good.latencyMs, 30);
    EXPECT_EQ(good.online, false);
    // Capabilities form a set, so the repeated "terminal" collapses into one. Installed CLIs stay
    // a list in the order sent.
    EXPECT_EQ(good.capabilities, QSet<QString>{"terminal"});
    EXPECT_EQ(good.installedClis, QStringList({"codex", "claude"}));
    EXPECT_EQ(good.offlineReason, "sleeping");
    EXPECT_EQ(good.healthError, "timeout");
    EXPECT_EQ(machineRowOf(R"({"id":"k","offlineReason":{"reason":5}})").offlineReason, std::nullopt);
}

TEST(MachineRow, CapabilitiesReadinessAndPicture)
{
    // A row that sends no list is taken to support sessions and terminal, but not files. An empty
    // list is a definite answer and denies both, which also stops the polling for sessions.
    const MachineRow noList = machineRowOf(R"({"id":"k"})");
    EXPECT_TRUE(noList.has("sessions"));
    EXPECT_TRUE(noList.has("terminal"));
    EXPECT_FALSE(noList.has("files"));
    EXPECT_TRUE(noList.polledForSessions());

    const MachineRow empty = machineRowOf(R"({"id":"k","capabilities":[]})");
    EXPECT_FALSE(empty.has("sessions"));
    EXPECT_FALSE(empty.has("terminal"));
    EXPECT_FALSE(empty.polledForSessions());

    // Each round works on a copy of noList, so a state set in one round does not carry over to the
    // next or to the check after the loops.
    for (const char* state : {"pending", "removed"}) {
        MachineRow r = noList;
        r.state = QString::fromLatin1(state);
        EXPECT_FALSE(r.isReady()) << state;
    }
    // The comparison is exact: "Pending" with a capital is not one of the two blocking states, so
    // the row counts as ready.
    for (const char* state : {"Pending", "Removed", "ready", ""}) {
        MachineRow r = noList;
        r.state = QString::fromLatin1(state);
        EXPECT_TRUE(r.isReady()) << state;
    }
    EXPECT_TRUE(noList.isReady());

    // For an unknown system the local flag picks the picture. A known system goes first: macOS
    // keeps desktopcomputer even when local is true.
    EXPECT_EQ(machineRowOf(R"({"id":"k","os":"unknown","local":true})").symbolName(), "server.rack");
    EXPECT_EQ(machineRowOf(R"({"id":"k","os":"unknown","local":false})").symbolName(), "desktopcomputer");
    EXPECT_EQ(machineRowOf(R"({"id":"k","os":"linux"})").symbolName(), "server.rack");
    EXPECT_EQ(machineRowOf(R"({"id":"k","os":"macos","local":true})").symbolName(), "desktopcomputer");
    EXPECT_EQ(machineRowOf(R"({"id":"k","os":"windows"})").symbolName(), "laptopcomputer");
}

TEST(MachineRegistryResponse, SkipsRowsWithoutIdAndFailsOnlyOnANonListMachines)
{
    const auto decode = [](const char* json) {
        return json::decode<MachineRegistryResponse>(json::parse(QByteArray(json)), QString());
    };
    // The first row has no id and the second has a number as its id. Both are skipped without
    // failing the answer, and an absent ok reads as true.
    const MachineRegistryResponse a = decode(R"({"machines":[{"name":"no id"},{"id":7},{"id":"k2","name":"B"}]})");
    EXPECT_TRUE(a.ok);
    ASSERT_EQ(a.rows.size(), 1);
    EXPECT_EQ(a.rows[0].id, MachineID("k2"));

    const MachineRegistryResponse b = decode(R"({"ok":false})");
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(b.rows.isEmpty());
    EXPECT_TRUE(decode(R"({"ok":null,"machines":null})").ok);
    // A success flag of another type fails the answer instead of reading as success.
    for (const char* json : {R"({"ok":"no"})", R"({"ok":"false","machines":[]})", R"({"ok":0})"})
        EXPECT_THROW(decode(json), JsonError) << json;

    // An object in place of the list would hide a real mistake if it read as no machines, so it
    // throws; so does a document whose root is a list.
    EXPECT_THROW(decode(R"({"machines":{"id":"k"}})"), JsonError);
    EXPECT_THROW(decode(R"([])"), JsonError);
}
