// The kill flow on its own: the confirmation alert, a confirmed kill's tabs,
// notice and post, the reasons of failed kills, and this computer's expected
// exits.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneMac/sessionactions/SessionKillController.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "tests/TolvaneMac/window/WindowFeatureFixture.h"
#include "tests/support/QtPrinters.h"

namespace tolvane {
namespace {

// Shared by the first two tests, where the machine is the simulated server; the last test builds
// its own targets for this computer.
const SessionAccessTarget kKillBackup{MachineID("server"), CLIKind("claude"), "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11",
                                      "Fix the nightly backup job"};

class SessionKillControllerTest : public test::WindowFeatureTest {};

// Goes through the alert three times: cancelled, confirmed, and withdrawn by clearing the pending
// kill.
TEST_F(SessionKillControllerTest, AConfirmedKillClosesTheSessionsTabsAndSaysSo)
{
    SessionKillController kill(*app, *host);
    MainWindowTabState& tabs = *host->state;
    // A different session on the same machine with the same cli, so closing tabs by machine or cli
    // alone would wrongly take this one too.
    const SelectedTerminal other =
        SelectedTerminal::viewOnly(SessionAccessTarget{MachineID("server"), CLIKind("claude"), "orch-7d41c2a9b3e5", "Release"});
    tabs.setSelected(other);
    // The doomed session is selected both as a conversation and as view only. The kill must close
    // whatever these opened and bring the selection back to the other session.
    tabs.setSelected(SelectedTerminal::conversation(kKillBackup));
    tabs.setSelected(SelectedTerminal::viewOnly(kKillBackup));

    kill.requestKill(kKillBackup);
    QMessageBox* dialog = alert("kill-confirmation");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(kill.confirmation(), dialog);
    EXPECT_EQ(dialog->parentWidget(), host->window.get());
    // The text names the machine by its display name, "Home server", although the target carries
    // the identifier "server".
    EXPECT_EQ(dialog->text().toStdString(), "Kill \u201CFix the nightly backup job\u201D on Home server?");
    // Cancel (or closing the alert) sends nothing.
    click(dialog, "kill-cancel");
    EXPECT_FALSE(tabs.pendingKill());
    EXPECT_EQ(server().requestsTo("/api/home/kill").size(), 0);

    // The spy has to exist before the confirming click, because it records just the signals
    // emitted after its creation.
    QSignalSpy posted(&context->notifications(), &NotificationHub::posted);
    kill.requestKill(kKillBackup);
    click(alert("kill-confirmation"), "kill-confirm");
    EXPECT_FALSE(tabs.pendingKill());
    // The pending kill is cleared at the click, but the outcome arrives later with the server's
    // reply, so the notice is awaited.
    ASSERT_TRUE(test::waitUntil([&] { return tabs.sessionNotice().has_value(); }));
    EXPECT_EQ(tabs.sessionNotice()->title, "Session ended");
    EXPECT_EQ(server().requestsTo("/api/home/kill").size(), 1);
    ASSERT_EQ(tabs.openTabs().size(), 1);
    EXPECT_EQ(tabs.selected()->id(), other.id());
    // Other posts may be recorded as well, so the list is searched for one that matches both the
    // name and the killed target.
    bool ended = false;
    for (const QList<QVariant>& args : posted)
        ended = ended || (args[0].toString() == "TolvaneSessionEnded" && args[1].value<SessionAccessTarget>() == kKillBackup);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(tabs.isKilling());

    // A pending kill cleared elsewhere closes its alert.
    kill.requestKill(kKillBackup);
    ASSERT_TRUE(alert("kill-confirmation"));
    // Clearing the state is enough: the alert follows the pending kill, and no button is pressed.
    tabs.setPendingKill(std::nullopt);
    EXPECT_FALSE(alert("kill-confirmation"));
}

TEST_F(SessionKillControllerTest, AFailedKillKeepsTheTabsAndGivesTheReason)
{
    struct Case {
        const char* name;
        homesim::SimResponse answer;
        QString reason; // contained in the notice's message; empty: any text
    };
    // Covers a refusal with a readable reason, a 200 reply with truncated JSON, and a plain text
    // 502. Just the refusal has a reason that must reach the user.
    const QList<Case> cases{
        {"refused", homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "The session is not running."}}, 409),
         "not running"},
        {"malformed", homesim::SimResponse::text("{\"ok\": tru", 200, "application/json"), {}},
        {"server error", homesim::SimResponse::text("upstream down", 502, "text/plain"), {}},
    };
    SessionKillController kill(*app, *host);
    MainWindowTabState& tabs = *host->state;
    tabs.setSelected(SelectedTerminal::viewOnly(kKillBackup));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().script("POST", "/api/home/kill", c.answer);
        // Drops the notice of the previous case, which would otherwise satisfy the checks below
        // even if this kill reported nothing.
        tabs.clearNotice();
        // A new capture for each case, so a failure logged earlier can't count for this one.
        Log::Capture log;
        // Calls the kill itself, past the confirmation, and runs the task to its end, so the
        // results can be checked without polling.
        test::runTask(kill.kill(kKillBackup));
        ASSERT_TRUE(tabs.sessionNotice());
        EXPECT_EQ(tabs.sessionNotice()->title, "Kill session failed");
        EXPECT_FALSE(tabs.sessionNotice()->message.isEmpty());
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(tabs.sessionNotice()->message.contains(c.reason)) << tabs.sessionNotice()->message.toStdString();
        }
        EXPECT_TRUE(log.contains("kill session failed: "));
        EXPECT_EQ(tabs.openTabs().size(), 1);
        EXPECT_FALSE(tabs.isKilling());
    }
}

// Two kills with different ids on one controller, so the mark left by the successful one can't
// affect the check on the failed one.
TEST_F(SessionKillControllerTest, AKillOnThisComputerMarksItsTmuxExitAsExpectedUntilItFails)
{
    const std::optional<MachineID> here = MachineRegistrySnapshot::thisMachineID();
    ASSERT_TRUE(here);
    SessionKillController kill(*app, *host);
    const SessionAccessTarget local{*here, CLIKind("claude"), "k1", "Local"};
    // The reply carries the tmux name "claude-k1", and the expected exit is looked up under that
    // name, not under the id "k1".
    server().script("POST", "/api/home/kill",
                    homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", here->rawValue}, {"cli", "claude"}, {"id", "k1"},
                                                           {"name", "claude-k1"}, {"preservedHistory", true}}));
    test::runTask(kill.kill(local));
    ASSERT_TRUE(host->state->sessionNotice());
    EXPECT_EQ(host->state->sessionNotice()->title, "Session ended");
    EXPECT_TRUE(app->store().wasExpectedExit("claude-k1"));

    server().script("POST", "/api/home/kill",
                    homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "No such session."}}, 404));
    const SessionAccessTarget missing{*here, CLIKind("claude"), "k2", "Missing"};
    test::runTask(kill.kill(missing));
    EXPECT_EQ(host->state->sessionNotice()->title, "Kill session failed");
    // After a failed kill the session may still be running, so a later exit of "claude-k2" must
    // not pass as expected.
    EXPECT_FALSE(app->store().wasExpectedExit("claude-k2"));
}

} // namespace
} // namespace tolvane
