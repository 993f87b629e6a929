// The organizer's join by session key: rows find their entries by the whole
// key text however its parts split, and archived entries of listed sessions
// are not rebuilt.
#include "TolvaneKit/models/organizer/SessionOrganizer.h"

#include "OrganizerTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

using namespace tolvane;
using namespace tolvane::test::organizer;

namespace {

// A row joins the entry whose session key text ("machine|cli|id") equals its
// own, however the parts split around a "|" inside one of them.
TEST(SessionOrganizerJoinKeys, JoinsByTheWholeKeyText)
{
    struct Case {
        const char* name;
        std::array<const char*, 3> row;       // machine, cli, id
        std::optional<QString> entryMachine;  // none: the home server
        std::array<const char*, 2> entry;     // cli, id
        bool joins;
    };
    const Case cases[] = {
        {"same parts", {"mac", "codex", "b"}, QStringLiteral("mac"), {"codex", "b"}, true},
        {"no machine is the server", {"server", "codex", "b"}, std::nullopt, {"codex", "b"}, true},
        {"no machine is not another", {"mac", "codex", "b"}, std::nullopt, {"codex", "b"}, false},
        {"another id", {"mac", "codex", "b"}, QStringLiteral("mac"), {"codex", "bb"}, false},
        {"parts swapped", {"mac", "codex", "b"}, QStringLiteral("codex"), {"mac", "b"}, false},
        {"bar moves from id to cli", {"a", "b", "c|d"}, QStringLiteral("a"), {"b|c", "d"}, true},
        {"bar moves from cli to machine", {"a", "b|c", "d"}, QStringLiteral("a|b"), {"c", "d"}, true},
        {"bar in the id, same tail", {"a", "b", "x|d"}, QStringLiteral("a"), {"b|y", "d"}, false},
        {"same length, other split", {"ab", "c", "d"}, QStringLiteral("a"), {"bc", "d"}, false},
        {"empty parts", {"", "", ""}, QStringLiteral(""), {"", ""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FleetSearchSession listed = row(c.row[0], c.row[1], c.row[2]);
        SessionOrganizationEntry plain = entry(c.entryMachine, c.entry[0], c.entry[1]);
        plain.status = QStringLiteral("joined");
        ASSERT_EQ(listed.id() == plain.orgKey(), c.joins) << "the case's own claim about the key texts";

        const auto joined = SessionOrganizer::organize({listed}, {plain});
        ASSERT_EQ(joined.size(), 1);
        EXPECT_EQ(joined[0].entry.has_value(), c.joins);
        if (c.joins) {
            EXPECT_EQ(joined[0].entry->status, "joined");
        }

        // An archived entry is rebuilt exactly when no listed row has its key.
        SessionOrganizationEntry gone = archived(plain);
        gone.archivedSnapshot = ArchivedSessionSnapshot{{}, c.entry[0], c.entry[1], QStringLiteral("Old"), {}, {}};
        const auto withArchive = SessionOrganizer::organize({listed}, {gone});
        EXPECT_EQ(withArchive.size(), c.joins ? 1 : 2);
        EXPECT_TRUE(withArchive[0].entry.has_value() == c.joins);
        if (!c.joins) {
            EXPECT_FALSE(withArchive[1].inCatalog);
            EXPECT_EQ(withArchive[1].id(), plain.orgKey());
        }
    }
}

// Of duplicate entries the later one joins; an earlier archived duplicate of
// a listed session is not rebuilt either.
TEST(SessionOrganizerJoinKeys, DuplicateArchivedEntriesOfAListedSession)
{
    SessionOrganizationEntry early = archived(entry(QStringLiteral("mac"), "codex", "b"));
    early.archivedSnapshot = ArchivedSessionSnapshot{{}, "codex", "b", QStringLiteral("Early"), {}, {}};
    early.status = QStringLiteral("early");
    SessionOrganizationEntry late = entry(QStringLiteral("mac"), "codex", "b");
    late.status = QStringLiteral("late");
    SessionOrganizationEntry unlisted = archived(entry(QStringLiteral("mac"), "codex", "z"));
    unlisted.archivedSnapshot = ArchivedSessionSnapshot{{}, "codex", "z", QStringLiteral("Z"), {}, {}};

    const auto joined = SessionOrganizer::organize({row("mac", "codex", "b"), row("mac", "codex", "c")},
                                                   {early, unlisted, late, unlisted});
    EXPECT_EQ(keys(joined), (QStringList{"mac|codex|b", "mac|codex|c", "mac|codex|z", "mac|codex|z"}));
    EXPECT_EQ(joined[0].entry->status, "late");
    EXPECT_FALSE(joined[1].entry);
    EXPECT_FALSE(joined[2].inCatalog);
    EXPECT_FALSE(joined[3].inCatalog);
}

} // namespace
