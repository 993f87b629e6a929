/*
 * Exercises a process-wide machine list that each publish replaces as a whole and that is read
 * back through free functions, through one state object and through the name and symbol methods of
 * MachineID. That state outlives a test, so tests in the shared process publish their own list
 * before they read, and the checks that need an untouched state run in a child process. The
 * disconnect texts and the guard are checked against rows looked up in the same list. The last
 * test sets one writer against one reader thread to show that a read never mixes two publishes.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/platform/HostOS.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace tolvane;
namespace Snapshot = MachineRegistrySnapshot;

namespace {

// Leaves the state unset by default, which counts as ready in the tests below; a row given
// "pending" does not.
MachineRow machine(const char* key, const char* name, MachineOS os, std::optional<QString> state = std::nullopt)
{
    MachineRow r(MachineID(QString::fromUtf8(key)), QString::fromUtf8(name), std::nullopt, os, QString(), 0, false,
                 false);
    r.state = std::move(state);
    return r;
}

/// A macOS-like OS that is not the host's, for machines that must never be
/// taken for this computer.
MachineOS otherOS()
{
    // A Windows host gets macos and every other host gets windows, so the result cannot equal the
    // host's own OS.
    return HostOS::current() == MachineOS::windows ? MachineOS::macos : MachineOS::windows;
}

} // namespace

// The process-wide state before any publish can only be seen in a fresh
// process: the check runs in a re-executed copy of this test binary.
TEST(MachineRegistrySnapshotDeathTest, StartsWithTheBuiltInServerRowAlone)
{
    // The "fast" style only forks, so the child would inherit whatever earlier tests had
    // published.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The parent judges the child by how it exits, so the checks are folded into one flag and
    // handed back as the exit code. Once false, the flag stays false under &=. Testing server
    // before its fields turns a missing row into a failing exit instead of a read through an empty
    // optional.
    EXPECT_EXIT(
        {
            bool ok = true;
            const auto server = Snapshot::row(MachineID::server());
            ok &= server && server->name == "Server" && server->shortName == "Server" && server->icon == "server";
            ok &= server && server->builtin && server->local && server->os == MachineOS::linux;
            ok &= Snapshot::os("server") == MachineOS::linux;
            ok &= MachineID::server().symbolName() == "server.rack";
            ok &= MachineID::server().displayName() == "Server";
            ok &= MachineID::mac().displayName() == "mac";
            ok &= MachineID().displayName().isEmpty();
            ok &= !Snapshot::loaded();
            ok &= Snapshot::orderedIDs() == QList<MachineID>{MachineID::server()};
            ok &= Snapshot::activeOrderedIDs() == QList<MachineID>{MachineID::server()};
            ok &= Snapshot::allRows().size() == 1;
            ok &= Snapshot::firstID(MachineOS::linux) == MachineID::server();
            ok &= !Snapshot::firstID(MachineOS::macos);
            ok &= !Snapshot::thisMachineID(); // the server is never "This Mac"
            ok &= MachineID::server().nameOnThisMac() == "Server";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MachineRegistrySnapshot, PublishKeepsTheListAndOrdersOnlyReadyMachines)
{
    const MachineOS host = HostOS::current();
    // A and B both have the host's OS, but A is pending; C is ready but has another OS. All four
    // rows are kept, while only server, B and C enter the order.
    Snapshot::publish({Snapshot::builtinServerRow(), machine("A", "Alpha", host, QStringLiteral("pending")),
                       machine("B", "Beta", host), machine("C", "Gamma", otherOS())},
                      false);
    EXPECT_EQ(Snapshot::orderedIDs(), (QList<MachineID>{MachineID::server(), MachineID("B"), MachineID("C")}));
    EXPECT_EQ(Snapshot::allRows().size(), 4);
    EXPECT_EQ(Snapshot::row(MachineID("A"))->name, "Alpha");
    // On a Linux host the built-in row matches too and stands first in the order. Elsewhere A
    // would match first, but it is pending, so B is the answer.
    EXPECT_EQ(Snapshot::firstID(host), host == MachineOS::linux ? MachineID::server() : MachineID("B"));
    EXPECT_EQ(Snapshot::thisMachineID(), MachineID("B"));
    EXPECT_EQ(MachineID("B").nameOnThisMac(), "This Mac");
    EXPECT_EQ(MachineID("A").nameOnThisMac(), "Alpha");
    EXPECT_EQ(MachineID("C").nameOnThisMac(), "Gamma");
    EXPECT_EQ(MachineID::server().nameOnThisMac(), "Server");
    EXPECT_EQ(Snapshot::rank(MachineID::server()), 0);
    // Rank is the position in the ready order, not in the published list: C is at index 3 of the
    // list but has rank 2, because A is skipped.
    EXPECT_EQ(Snapshot::rank(MachineID("C")), 2);
    EXPECT_EQ(Snapshot::rank(MachineID("A")), Snapshot::notRanked);
    EXPECT_EQ(Snapshot::shortNames().value("B"), "Beta");

    // No machine of the host's OS: nobody is "This Mac".
    Snapshot::publish({Snapshot::builtinServerRow(), machine("C", "Gamma", otherOS())}, false);
    // B from the previous publish must not linger as the answer. On a Linux host the server row
    // still has the host's OS, and it is passed over here as well.
    EXPECT_EQ(Snapshot::thisMachineID(), std::nullopt);
    EXPECT_EQ(MachineID("C").nameOnThisMac(), "Gamma");
}

TEST(MachineRegistrySnapshot, DuplicateIdsKeepTheFirstRowButStayInTheLists)
{
    Snapshot::publish({machine("k", "First", MachineOS::linux), machine("k", "Second", MachineOS::macos)}, false);
    EXPECT_EQ(Snapshot::row(MachineID("k"))->name, "First");
    // Walking the order and looking up each id therefore gives "First" twice; the number of ids
    // can exceed the number of distinct keys.
    EXPECT_EQ(Snapshot::orderedIDs(), (QList<MachineID>{MachineID("k"), MachineID("k")}));
    EXPECT_EQ(Snapshot::allRows().size(), 2);
}

TEST(MachineRegistrySnapshot, ServerFallbacksHoldWithoutAnyRow)
{
    // An empty list is a valid publish and does not bring back the built-in server row that an
    // untouched process starts with.
    Snapshot::publish({}, false);
    EXPECT_TRUE(Snapshot::orderedIDs().isEmpty());
    EXPECT_TRUE(Snapshot::allRows().isEmpty());
    EXPECT_EQ(Snapshot::row(MachineID::server()), std::nullopt);
    // With no row to ask, the symbol and OS of "server" follow from its key alone. Another key
    // gets the generic symbol, an unknown OS and itself as its name.
    EXPECT_EQ(MachineID::server().symbolName(), "server.rack");
    EXPECT_EQ(MachineID("k").symbolName(), "desktopcomputer");
    EXPECT_EQ(Snapshot::os("server"), MachineOS::linux);
    EXPECT_EQ(Snapshot::os("k"), MachineOS::unknown);
    EXPECT_EQ(MachineID("k").displayName(), "k");

    MachineRow unknownLocal = machine("u1", "U1", MachineOS::unknown);
    unknownLocal.local = true;
    MachineRow unknownServer = machine("server", "Home", MachineOS::unknown);
    unknownServer.disconnected = true; // set after construction on purpose
    // All three rows have an unknown OS, which separates the fallbacks: "server" is still Linux by
    // its key, u1 gets the rack symbol from its local flag alone, and u2 has neither.
    Snapshot::publish({unknownServer, unknownLocal, machine("u2", "U2", MachineOS::unknown)}, false);
    EXPECT_EQ(Snapshot::os("server"), MachineOS::linux);
    EXPECT_EQ(Snapshot::os("u1"), MachineOS::unknown);
    EXPECT_EQ(MachineID("u1").symbolName(), "server.rack");
    EXPECT_EQ(MachineID("u2").symbolName(), "desktopcomputer");
    // The row says disconnected, yet the lookup overrules it for this key. The name has no such
    // override and comes from the row.
    EXPECT_FALSE(Snapshot::isDisconnected(MachineID::server()));
    EXPECT_EQ(MachineID::server().displayName(), "Home");
}

TEST(MachineRegistrySnapshot, DisconnectedMachinesLeaveTheActiveList)
{
    MachineRow off = machine("k1", "Studio", MachineOS::macos);
    off.disconnected = true;
    Snapshot::publish({Snapshot::builtinServerRow(), off, machine("k2", "Lab", MachineOS::linux)}, false);
    // A disconnected machine is still ready, so it keeps its place in the full order and only the
    // active list leaves it out.
    EXPECT_EQ(Snapshot::orderedIDs().size(), 3);
    EXPECT_EQ(Snapshot::activeOrderedIDs(), (QList<MachineID>{MachineID::server(), MachineID("k2")}));

    // "server" stays even when its row says disconnected, as do ids without a row.
    MachineRow server = Snapshot::builtinServerRow();
    server.disconnected = true; // set after construction on purpose
    Snapshot::publish({server, off, machine("k2", "Lab", MachineOS::linux)}, false);
    EXPECT_EQ(Snapshot::activeOrderedIDs(), (QList<MachineID>{MachineID::server(), MachineID("k2")}));
    // Works on a copy, so that an id without a row can be added to the order without changing what
    // is published.
    Snapshot::State state = *Snapshot::current();
    state.order.append(MachineID("no-row"));
    EXPECT_EQ(state.activeOrderedIDs(), (QList<MachineID>{MachineID::server(), MachineID("k2"), MachineID("no-row")}));
    EXPECT_TRUE(Snapshot::isDisconnected(MachineID("k1")));
    EXPECT_FALSE(Snapshot::isDisconnected(MachineID("unknown")));
}

TEST(MachineRegistrySnapshot, LoadedTurnsTrueOnceAndStays)
{
    // Whatever ran before in this process, a server publish makes it true for good.
    Snapshot::publish({Snapshot::builtinServerRow()}, true);
    EXPECT_TRUE(Snapshot::loaded());
    // A local publish replaces the rows but does not reset the flag.
    Snapshot::publish({}, false);
    EXPECT_TRUE(Snapshot::loaded());
}

TEST(MachineRegistrySnapshotDeathTest, LocalPublishesDoNotMarkTheSnapshotLoaded)
{
    // The flag stays true once set, so its false value can only be relied on in a process where no
    // other test has run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exits with 0 only for false followed by true: a local publish that sets the flag fails, and
    // so does a server publish that leaves it unset.
    EXPECT_EXIT(
        {
            Snapshot::publish({Snapshot::builtinServerRow()}, false);
            const bool before = Snapshot::loaded();
            Snapshot::publish({Snapshot::builtinServerRow()}, true);
            const bool after = Snapshot::loaded();
            std::exit(!before && after ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MachineRegistrySnapshot, NamesComeFromTheRowsOfTheLatestPublish)
{
    Snapshot::publish({Snapshot::builtinServerRow()}, false);
    // The same id object is asked before and after the second publish, so its names must be looked
    // up at each call and not stored in the id.
    const MachineID k("k-unlisted");
    EXPECT_EQ(k.displayName(), "k-unlisted");
    EXPECT_EQ(k.shortName(), "k-unlisted");
    // The JSON has no short name, and the check below expects the full name in its place.
    MachineRow studio = json::decode<MachineRow>(QJsonObject{{"id", "k-unlisted"}, {"name", "Studio"}}, QString());
    Snapshot::publish({Snapshot::builtinServerRow(), studio}, true);
    EXPECT_EQ(k.displayName(), "Studio");
    EXPECT_EQ(k.shortName(), "Studio");
}

TEST(MachineConnectionCopy, TextsAndTheGuard)
{
    EXPECT_EQ(MachineConnectionCopy::pickerLabel("Studio", true), "Studio (disconnected)");
    EXPECT_EQ(MachineConnectionCopy::pickerLabel("Studio", false), "Studio");
    EXPECT_EQ(MachineConnectionCopy::confirmPrompt("Studio"),
              "Disconnect Studio? Its sessions stay; Tolvane stops checking it until you connect it again.");
    EXPECT_EQ(MachineConnectionCopy::disconnectedRowLine(),
              QString::fromUtf8("Disconnected \xE2\x80\x94 Tolvane is not checking this machine."));

    MachineRow studio = machine("k1", "Studio", MachineOS::macos);
    studio.disconnected = true;
    // Quotes in a name would end a JSON string early if the error body were put together without
    // escaping.
    MachineRow quoted = machine("k2", R"(Lab "A"/B)", MachineOS::linux);
    quoted.disconnected = true;
    MachineRow server = Snapshot::builtinServerRow();
    server.disconnected = true; // the server can never be refused
    Snapshot::publish({server, studio, quoted, machine("k3", "Desk", MachineOS::linux)}, false);

    const QString refusal = QString::fromUtf8("Studio is disconnected. Connect it in Settings \xE2\x86\x92 Machines.");
    // A refusal needs a row that is disconnected and is not the server's. The cases after this one
    // each miss a condition: the server, a connected machine, and a key with no row.
    EXPECT_EQ(MachineConnectionCopy::disconnectedMessage("k1", Snapshot::row(MachineID("k1"))), refusal);
    EXPECT_EQ(MachineConnectionCopy::disconnectedMessage("server", Snapshot::row(MachineID("server"))), std::nullopt);
    EXPECT_EQ(MachineConnectionCopy::disconnectedMessage("k3", Snapshot::row(MachineID("k3"))), std::nullopt);
    EXPECT_EQ(MachineConnectionCopy::disconnectedMessage("nobody", Snapshot::row(MachineID("nobody"))), std::nullopt);
    EXPECT_NO_THROW(MachineConnectionCopy::ensureConnected(MachineID::server(), Snapshot::row(MachineID::server())));
    EXPECT_NO_THROW(MachineConnectionCopy::ensureConnected(MachineID("nobody"), Snapshot::row(MachineID("nobody"))));

    try {
        MachineConnectionCopy::ensureConnected(MachineID("k1"), Snapshot::row(MachineID("k1")));
        // FAIL() returns from the test, so a guard that lets k1 through also skips the k2 part.
        FAIL() << "a disconnected machine passed the guard";
    } catch (const APIError& e) {
        EXPECT_EQ(e.kind(), APIError::Case::httpStatus);
        EXPECT_EQ(e.status(), 400);
        EXPECT_EQ(e.errorDescription(), refusal);
    }
    try {
        MachineConnectionCopy::ensureConnected(MachineID("k2"), Snapshot::row(MachineID("k2")));
        FAIL() << "a disconnected machine passed the guard";
    } catch (const APIError& e) {
        QJsonParseError parseError{};
        // The detail is itself a JSON document. Parsing it proves the quotes in the name were
        // escaped, while the description must give the same text with plain quotes.
        const QJsonDocument body = QJsonDocument::fromJson(e.detail().toUtf8(), &parseError);
        ASSERT_EQ(parseError.error, QJsonParseError::NoError);
        const QString expected = QStringLiteral(R"(Lab "A"/B is disconnected. Connect it in Settings )") +
            QChar(0x2192) + QStringLiteral(" Machines.");
        EXPECT_EQ(body.object().value("error").toString(), expected);
        EXPECT_EQ(body.object().keys(), QStringList{"error"});
        EXPECT_EQ(e.errorDescription(), expected);
    }
}

// A worker thread reading during a burst of publishes sees only whole
// publishes: every state it gets is internally consistent, and states never
// go back in time.
TEST(MachineRegistrySnapshot, ReadersOnOtherThreadsSeeOnlyWholePublishes)
{
    // Each row carries its generation twice, in the name and in the sort order, and the row count
    // depends on it too, so a mixture of two publishes shows up.
    const auto makeList = [](int generation) {
        QList<MachineRow> rows;
        const int count = 1 + generation % 7;
        const QString name = QStringLiteral("gen %1").arg(generation);
        for (int i = 0; i < count; ++i) {
            MachineRow r(MachineID(QStringLiteral("m%1").arg(i)), name, std::nullopt, MachineOS::linux, QString(),
                         generation, false, false);
            // Makes the ready order shorter than the list: of seven rows, m2 and m5 are pending
            // and five are ready. m0 is in every list and is always ready.
            if (i % 3 == 2) r.state = QStringLiteral("pending");
            rows.append(r);
        }
        return rows;
    };

    // Must come before the reader starts, which counts an empty list, or a name without "gen ", as
    // a violation.
    Snapshot::publish(makeList(0), false);
    std::atomic<bool> readerDone{false};
    std::atomic<int> violations{0};
    std::atomic<int> distinctSeen{0};

    std::thread reader([&] {
        // Lies below generation 0, so the first state read already counts as distinct and the
        // second count needs a newer one.
        qint64 lastGeneration = -1;
        // Read until the writer has been seen to move on at least once, so a
        // scheduler that runs this thread alone for long still proves something.
        for (int i = 0; i < 20000 || distinctSeen.load() < 2; ++i) {
            // From here on the loop only waits for a second generation, so it gives way to the
            // writer.
            if (i >= 20000) std::this_thread::yield();
            // Taken once per round, so the list, the order and the lookup compared below belong to
            // the same state.
            const auto state = Snapshot::current();
            if (state->published.isEmpty()) {
                ++violations;
                continue;
            }
            const qint64 generation = state->published.first().sortOrder;
            const QString name = QStringLiteral("gen %1").arg(generation);
            int ready = 0;
            bool whole = state->published.size() == 1 + generation % 7;
            for (const MachineRow& r : state->published) {
                whole &= r.sortOrder == generation && r.name == name;
                if (r.isReady()) ++ready;
            }
            // For generation 9 the list has 1 + 9 % 7 = 3 rows, of which m2 is pending: the order
            // must hold 2 ids and the lookup 3 rows.
            whole &= state->order.size() == ready && state->rows.size() == state->published.size();
            for (const MachineID& id : state->order) whole &= state->rows.value(id).name == name;
            if (!whole) ++violations;
            // An equal generation is fine, since the reader may come round twice between two
            // publishes.
            if (generation < lastGeneration) ++violations;
            if (generation != lastGeneration) ++distinctSeen;
            lastGeneration = generation;

            // The one-lookup readers must also give a row of one publish.
            const auto row = Snapshot::row(MachineID("m0"));
            // These calls fetch the state anew and may get a later one than was checked above, so
            // only the name's prefix can be tested.
            if (!row || !row->name.startsWith(QLatin1String("gen "))) ++violations;
            if (!MachineID("m0").displayName().startsWith(QLatin1String("gen "))) ++violations;
        }
        readerDone = true;
    });

    // Follows the 0 published above. Publishing must go on until the reader is done, because the
    // reader in turn waits for a second generation; 1999 publishes are made at the least.
    int generation = 1;
    while (!readerDone.load() || generation < 2000) Snapshot::publish(makeList(generation++), false);
    // The thread uses the counters on this stack frame, so it has to end before they are judged
    // and go away.
    reader.join();

    EXPECT_EQ(violations.load(), 0);
    EXPECT_GE(distinctSeen.load(), 2);
}
