// The record of CLIs that wait for a launch on a machine: recording, the two
// questions views ask, and refreshing from the stand-in server's CLI lists.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"

#include "TolvaneKit/networking/sessionlifecycle/LifecycleTestSupport.h"

#include <QtTest/QSignalSpy>

using namespace tolvane;

namespace {

// Feeds CLI lists to the wait record, directly or through a refresh from the server, and asks it
// which CLIs wait on a machine. This helper builds one list entry in which only the key,
// availability and launchability vary; a CLI waits when it is available but not launchable.
// Recording replaces a machine's set and signals only when the set differs, while a pending or
// unreadable server answer leaves it as it was.
CLIInfo info(const CLIKind& key, bool available, bool launchable)
{
    CLIInfo i;
    i.key = key;
    i.name = key.rawValue;
    i.available = available;
    i.resumable = true;
    i.launchable = launchable;
    return i;
}

TEST(LaunchWait, RecordsOnlyAvailableUnlaunchableCLIsAndTellsOnlyOfAChange)
{
    LaunchWait wait;
    QSignalSpy changed(&wait, &LaunchWait::waitingChanged);
    const QList<CLIKind> kinds = CLIKind::handoffTargets();
    // The test uses the first three catalogue entries by index.
    ASSERT_GE(kinds.size(), 3);
    const MachineID lab("win-lab");

    wait.record({info(kinds[0], true, true)}, lab);
    EXPECT_EQ(wait.waiting().value(lab), QSet<CLIKind>()) << "a recorded machine without waiting CLIs holds an empty set";
    // The first record of a machine counts as a change even though its set is empty.
    EXPECT_EQ(changed.size(), 1);

    // Given in reverse catalogue order, so that the order checked below cannot come from the list
    // itself.
    const QList<CLIInfo> list = {info(kinds[2], true, false), info(kinds[1], false, false), info(kinds[0], true, false)};
    wait.record(list, lab);
    wait.record(list, lab);
    EXPECT_EQ(changed.size(), 2) << "the same list twice tells observers once";
    EXPECT_TRUE(wait.waits(kinds[2], lab));
    EXPECT_FALSE(wait.waits(kinds[1], lab)) << "not available: does not wait";
    EXPECT_FALSE(wait.waits(kinds[2], std::nullopt));
    EXPECT_FALSE(wait.waits(kinds[2], MachineID("elsewhere")));

    // kinds[1] is the source here and does not wait anyway; in the next check the source kinds[0]
    // does wait and is left out.
    EXPECT_EQ(wait.handoffWaiting(lab, kinds[1]), (QList<CLIKind>{kinds[0], kinds[2]})) << "catalogue order";
    EXPECT_EQ(wait.handoffWaiting(lab, kinds[0]), (QList<CLIKind>{kinds[2]})) << "never the source";
    EXPECT_TRUE(wait.handoffWaiting(std::nullopt, kinds[1]).isEmpty());
}

class LaunchWaitRefresh : public test::LifecycleTest {};

TEST_F(LaunchWaitRefresh, ReadsTheMachinesListKeepsItWhilePendingAndOnFailure)
{
    LaunchWait wait;
    const MachineID lab("win-lab");
    // The demo list for this machine has one waiting CLI, claude, which the later answers must not
    // remove.
    test::runTask(wait.refresh(lab, client()));
    EXPECT_EQ(wait.waiting().value(lab), QSet<CLIKind>{CLIKind("claude")});
    EXPECT_EQ(LaunchWait::text(), "Launch on Windows waits for a terminal-service update");

    // Recording this empty list would clear the set, so the pending flag has to be looked at
    // first.
    scriptJson("GET", "/api/home/clis", R"({"ok": true, "pending": true, "clis": []})");
    test::runTask(wait.refresh(lab, client()));
    EXPECT_EQ(wait.waiting().value(lab), QSet<CLIKind>{CLIKind("claude")});

    Log::Capture log;
    // "clis" is a string instead of an array. The failure reaches the log and not the caller, so
    // the refresh still completes normally.
    scriptJson("GET", "/api/home/clis", R"({"ok": true, "clis": "none"})");
    test::runTask(wait.refresh(lab, client()));
    EXPECT_EQ(wait.waiting().value(lab), QSet<CLIKind>{CLIKind("claude")});
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith("DROVANIX launch-wait /clis read failed for win-lab: Unexpected response shape from "));
    EXPECT_EQ(hits("/api/home/clis"), 3);
}

} // namespace
