// The installed-CLI filter: which machines are asked, pruning, pending and
// failed answers keeping the old list, duplicates across machines, and no
// notice for an answer that changes nothing.
#include "TolvaneKit/core/Log.h"
#include "TolvaneMac/sidebar/MacFilterCLIs.h"
#include "tests/support/RunTask.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Tests MacFilterCLIs with a fetch that answers from a table, so no server is needed. A test fills
// the answers by machine, calls refresh() with machine rows, waits until enough machines have been
// asked, and then looks at the lists, the change signal and the log. The answers and the record of
// asked machines are shared through the fixture and carry over from one refresh to the next, so
// the numbers expected later in a test are running totals.
MachineRow filterRow(const QString& id, std::optional<QStringList> capabilities = QStringList{"sessions"}, bool disconnected = false)
{
    MachineRow row;
    row.id = MachineID(id);
    row.name = id;
    // No capability list is not the same as an empty one: with nullopt the row stays without a
    // list, and such a machine is asked.
    if (capabilities) row.capabilities = QSet<QString>(capabilities->cbegin(), capabilities->cend());
    row.disconnected = disconnected;
    return row;
}

class MacFilterCLIsTest : public ::testing::Test {
protected:
    // The filter receives a factory that makes the fetch function. Both reach the fixture through
    // this, so a test can change an answer between two refreshes.
    MacFilterCLIsTest()
        : filter([this] {
            return MacFilterCLIs::Fetch([this](MachineID machine, CancellationToken) -> QCoro::Task<QByteArray> {
                // Recorded before the possible throw, so failed requests count as asked too.
                asked.append(machine.rawValue);
                const QByteArray body = answers.value(machine.rawValue);
                // Thrown inside the coroutine, so the error reaches the filter when it awaits the
                // answer, as a lost connection would.
                if (body == "fail") throw std::runtime_error("connection refused");
                co_return body;
            });
        })
    {
    }
    // Declared before the filter, so that these outlive it: members are destroyed in reverse
    // order, and the fetch uses both.
    QHash<QString, QByteArray> answers;
    QStringList asked;
    MacFilterCLIs filter;
};

// Builds the JSON answer of one machine. {{"claude", true}} gives a "clis" array with one
// available entry, and an empty list with pending set gives an empty array marked as still being
// read.
QByteArray filterAnswer(std::initializer_list<std::pair<const char*, bool>> clis, bool pending = false)
{
    QByteArray out = R"({"ok":true,"pending":)" + QByteArray(pending ? "true" : "false") + R"(,"clis":[)";
    bool first = true;
    for (const auto& [key, available] : clis) {
        if (!first) out += ",";
        first = false;
        out += R"({"key":")" + QByteArray(key) + R"(","name":"N","available":)" + (available ? "true" : "false") + R"(,"resumable":true})";
    }
    return out + "]}";
}

TEST_F(MacFilterCLIsTest, AsksTheServerAndPolledConnectedMachinesOnly)
{
    struct Case {
        const char* name;
        MachineRow row;
        bool asked;
    };
    // The server is asked even without the sessions capability, while another machine with the
    // same list is not. Being disconnected outweighs having the capability.
    const QList<Case> cases{
        {"server without sessions capability", filterRow("server", QStringList{"terminal"}), true},
        {"no capability list", filterRow("plain", std::nullopt), true},
        {"polled", filterRow("ws"), true},
        {"not polled", filterRow("files", QStringList{"terminal"}), false},
        {"disconnected", filterRow("off", QStringList{"sessions"}, true), false},
    };
    QList<MachineRow> rows;
    QStringList expected;
    for (const Case& c : cases) {
        rows.append(c.row);
        if (c.asked) expected.append(c.row.id.rawValue);
    }
    QStringList eligible;
    for (const MachineID& id : MacFilterCLIs::eligible(rows)) eligible.append(id.rawValue);
    EXPECT_EQ(eligible, expected);
    filter.refresh(rows);
    ASSERT_TRUE(test::waitUntil([&] { return asked.size() == expected.size(); }));
    // Waiting for the number first and comparing afterwards also checks that machines are asked in
    // row order.
    EXPECT_EQ(asked, expected);
}

TEST_F(MacFilterCLIsTest, AnswersReplaceListsAndEverythingElseKeepsThem)
{
    answers["server"] = filterAnswer({{"claude", true}, {"codex", false}});
    answers["ws"] = filterAnswer({{"claude", true}, {"gemini", true}});
    QSignalSpy changed(&filter, &MacFilterCLIs::clisChanged);
    filter.refresh({filterRow("server"), filterRow("ws")});
    ASSERT_TRUE(test::waitUntil([&] { return filter.byMachine().size() == 2; }));
    // The combined list keeps duplicates: claude is installed on both machines and is counted
    // twice.
    EXPECT_EQ(filter.clis().count(CLIKind("claude")), 2); // one per machine
    EXPECT_EQ(filter.byMachine().value(MachineID("ws")), (QList<CLIKind>{CLIKind("claude"), CLIKind("gemini")}));
    // codex was reported as not available, so it is left out.
    EXPECT_EQ(filter.byMachine().value(MachineID("server")), (QList<CLIKind>{CLIKind("claude")}));
    const int afterFirst = changed.count();

    // The same answers again: nothing to rebuild.
    filter.refresh({filterRow("server"), filterRow("ws")});
    // Two machines in two rounds make four requests; the later waits for six and eight go on from
    // there.
    ASSERT_TRUE(test::waitUntil([&] { return asked.size() == 4; }));
    EXPECT_EQ(changed.count(), afterFirst);

    // Pending, malformed and failed answers keep the old lists; a failure names its machine.
    answers["server"] = filterAnswer({}, true);
    // This entry lacks the other fields that filterAnswer writes, which makes the whole answer
    // malformed.
    answers["ws"] = R"({"ok":true,"clis":[{"key":"claude"}]})";
    // Starts here, so only the failures from this point on are counted.
    Log::Capture lines;
    filter.refresh({filterRow("server"), filterRow("ws")});
    ASSERT_TRUE(test::waitUntil([&] { return asked.size() == 6; }));
    EXPECT_EQ(filter.byMachine().value(MachineID("server")), (QList<CLIKind>{CLIKind("claude")}));
    EXPECT_EQ(filter.byMachine().value(MachineID("ws")).size(), 2);
    answers["ws"] = "fail";
    filter.refresh({filterRow("server"), filterRow("ws")});
    ASSERT_TRUE(test::waitUntil([&] { return asked.size() == 8; }));
    EXPECT_EQ(filter.byMachine().value(MachineID("ws")).size(), 2);
    EXPECT_EQ(changed.count(), afterFirst);
    int wsFailures = 0;
    for (const QString& line : lines.lines()) wsFailures += line.contains("filter CLI list for ws failed: ") ? 1 : 0;
    // One from the malformed answer and one from the refused connection.
    EXPECT_EQ(wsFailures, 2);

    // A machine that goes away or disconnects is pruned at once; an empty row list empties everything.
    filter.refresh({filterRow("server"), filterRow("ws", QStringList{"sessions"}, true)});
    // Checked without a wait, because refresh() prunes before any answer comes in.
    EXPECT_FALSE(filter.byMachine().contains(MachineID("ws")));
    EXPECT_EQ(changed.count(), afterFirst + 1);
    // With no rows nobody may be asked. Events are processed before the comparison, so a request
    // that was merely queued would show up.
    const qsizetype before = asked.size();
    filter.refresh({});
    EXPECT_TRUE(filter.byMachine().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.size(), before);
}

} // namespace
} // namespace tolvane
