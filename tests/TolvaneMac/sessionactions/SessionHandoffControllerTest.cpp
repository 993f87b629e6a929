// The hand-off flow on its own: the confirmation over the window, a run to
// its notice, and where "Open target" leads.
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneMac/sessionactions/MacSessionHandoffPresentation.h"
#include "TolvaneMac/sessionactions/MacSessionHandoffPresenter.h"
#include "TolvaneMac/sessionactions/SessionHandoffController.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "tests/TolvaneMac/window/WindowFeatureFixture.h"
#include "tests/support/QtPrinters.h"

#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// The machine is "server", not this computer, which is why the finished hand-off below is expected
// to open a remote target.
const SessionHandoffSource kHandoffBackup{MachineID("server"), CLIKind("claude"), "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11",
                                          "Fix the nightly backup job"};

class SessionHandoffControllerTest : public test::WindowFeatureTest {};

// Runs the flow twice on one controller: first cancelled, then confirmed and followed to the
// opened target.
TEST_F(SessionHandoffControllerTest, AConfirmedHandoffOpensItsTargetWithItsProgressOverTheWindow)
{
    SessionHandoffController handoff(*app, *host);
    handoff.requestHandoff(kHandoffBackup, CLIKind("codex"));
    QMessageBox* dialog = alert("handoff-confirmation");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWidget(), host->window.get());
    // Cancelling has to clear the pending request and send nothing. The zero request count also
    // shows that merely asking for a hand-off doesn't contact the server.
    click(dialog, "handoff-cancel");
    EXPECT_FALSE(handoff.presenter().pending());
    EXPECT_EQ(server().requestsTo("/api/home/handoff").size(), 0);

    handoff.requestHandoff(kHandoffBackup, CLIKind("codex"));
    click(alert("handoff-confirmation"), "handoff-confirm");
    // Checked right after the click, before the clock moves, while the run is still under way and
    // the strip is showing.
    EXPECT_TRUE(handoff.isRunning(kHandoffBackup));
    EXPECT_EQ(handoff.progressStrip()->parentWidget(), host->window.get()) << "the strip covers the window's content";
    EXPECT_TRUE(handoff.progressStrip()->isVisible());
    // The clock belongs to the fixture, so each poll moves it 500 further; otherwise waits timed
    // by it would not elapse.
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(500);
        return !handoff.isRunning(kHandoffBackup);
    }));
    EXPECT_FALSE(handoff.progressStrip()->isVisible());
    // Success leaves no notice behind: the target opens by itself, exactly once.
    EXPECT_FALSE(handoff.presenter().notice());
    ASSERT_EQ(host->opened.size(), 1);
    // This must hold before std::get below, which throws if the payload holds another type.
    ASSERT_TRUE(host->opened[0].isRemote());
    const RemoteTarget target = std::get<RemoteTarget>(host->opened[0].payload());
    EXPECT_EQ(target.machine, MachineID("server"));
    EXPECT_EQ(target.cli, CLIKind("codex"));
}

// Both cases share one controller, so the second also shows that a failed run leaves it able to
// start again.
TEST_F(SessionHandoffControllerTest, AFailedHandoffEndsInANoticeThatOpensNothing)
{
    struct Case {
        const char* name;
        homesim::SimResponse answer;
    };
    // The first case fails by status, the second with status 200 and JSON cut off in the middle,
    // so a good status alone must not count as success.
    const QList<Case> cases{
        {"refused", homesim::SimResponse::error(500, "The source is busy.")},
        {"malformed", homesim::SimResponse::text("{\"ok\": tru", 200, "application/json")},
    };
    SessionHandoffController handoff(*app, *host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is scripted before the confirming click, since that click starts the request.
        server().script("POST", "/api/home/handoff", c.answer);
        handoff.requestHandoff(kHandoffBackup, CLIKind("codex"));
        click(alert("handoff-confirmation"), "handoff-confirm");
        ASSERT_TRUE(test::waitUntil([&] {
            clock.advance(500);
            return alert("handoff-notice") != nullptr;
        }));
        QMessageBox* notice = alert("handoff-notice");
        EXPECT_EQ(notice->text(), "Handoff failed");
        EXPECT_FALSE(notice->informativeText().isEmpty());
        // A failed run has no target to lead to, so the notice must come without the button that
        // opens one.
        EXPECT_FALSE(notice->findChild<QPushButton*>("handoff-open-target"));
        click(notice, "handoff-dismiss");
        EXPECT_FALSE(handoff.presenter().notice());
        EXPECT_TRUE(host->opened.isEmpty());
        // The notice can be up before the run has ended. Waiting here keeps the next case from
        // requesting the same session while it still counts as running.
        ASSERT_TRUE(test::waitUntil([&] { return !handoff.isRunning(kHandoffBackup); }));
    }
}

// Calls openTarget directly, without a hand-off, so the choice between local and remote depends on
// the machine argument alone.
TEST_F(SessionHandoffControllerTest, ATargetOnThisComputerOpensAsALocalTabElsewhereAsARemoteOne)
{
    const std::optional<MachineID> here = MachineRegistrySnapshot::thisMachineID();
    ASSERT_TRUE(here);
    SessionHandoffController handoff(*app, *host);
    handoff.openTarget(SessionHandoffTarget{CLIKind("codex"), "h1", "codex-h1"}, *here);
    ASSERT_EQ(host->opened.size(), 1);
    ASSERT_TRUE(host->opened[0].isLocal());
    const LocalSession local = std::get<LocalSession>(host->opened[0].payload());
    EXPECT_EQ(local.name, "codex-h1");
    EXPECT_EQ(local.cli, "codex");
    EXPECT_EQ(local.id, "h1");
    // Nothing advances the clock in this test, so the creation time can be compared for equality.
    EXPECT_EQ(local.created, clock.now());
    // "mac" names this computer too.
    handoff.openTarget(SessionHandoffTarget{CLIKind("codex"), "h3", "codex-h3"}, MachineID::mac());
    EXPECT_TRUE(host->opened.last().isLocal());

    // A machine that is neither this computer's identifier nor "mac" gives a remote target. The
    // target's second value, "h2", becomes the session id and its third, "codex-h2", the title.
    handoff.openTarget(SessionHandoffTarget{CLIKind("codex"), "h2", "codex-h2"}, MachineID("studio-mac"));
    ASSERT_TRUE(host->opened.last().isRemote());
    const RemoteTarget remote = std::get<RemoteTarget>(host->opened.last().payload());
    EXPECT_EQ(remote.machine, MachineID("studio-mac"));
    EXPECT_EQ(remote.sessionID, "h2");
    EXPECT_EQ(remote.title, "codex-h2");
}

} // namespace
} // namespace tolvane
