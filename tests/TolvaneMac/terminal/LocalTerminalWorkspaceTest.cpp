// The local terminal tab: its attachment bar addresses machine "mac", types
// through the terminal like the owner's keys while the tmux client runs, and
// refuses once the terminal view is gone.
#include "TolvaneMac/terminal/LocalTerminalWorkspace.h"
#include "TolvaneKit/components/terminal/TerminalView.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/streams/TerminalAttachmentError.h"
#include "TolvaneKit/platform/PtyProcess.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneMac/terminal/LocalTerminalView.h"
#include "TolvaneMac/terminal/MacTerminalAttachments.h"

#include "RemoteTerminalsRig.h"
#include "support/CookieAuth.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>

#include <QtCore/QTemporaryDir>

namespace tolvane {
namespace {

// Joins a home server on a local port with the rig's tmux helpers, so the workspace under test has
// both a place to send attachments and a real session to type into.
class LocalTerminalWorkspaceTest : public test::RemoteTerminalsRig {
protected:
    void SetUp() override
    {
        RemoteTerminalsRig::SetUp();
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        // The server has to listen before baseUrl() is read for the client, since the address
        // includes its port.
        ASSERT_TRUE(api.listen());
        homesim::installRemoteTerminalsDemo(api, [](homesim::HomeServer::Handler h) { return h; });
        client = std::make_unique<APIClient>(api.baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        // The sender returns at once, so errors recorded during a test are sent nowhere.
        outbox = std::make_unique<ErrorOutbox>(outboxDir.path(), [](NativeErrorEntry) -> QCoro::Task<void> { co_return; }, &clock);
    }

    // Members are destroyed in reverse order, so the outbox and the client go before the clock,
    // the folder and the server they were built with.
    homesim::HomeServer api;
    QTemporaryDir outboxDir;
    ManualClock clock;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ErrorOutbox> outbox;
};

TEST_F(LocalTerminalWorkspaceTest, TypesLikeKeysWhileAttachedAndRefusesAfterwards)
{
    newTmuxSession("codex-w1");
    // Services holds plain pointers. The fixture owns the objects and outlives the workspace,
    // which is local to the test.
    LocalTerminalWorkspace::Services services{client.get(), &clock, outbox.get(), nullptr};
    LocalTerminalWorkspace workspace(LocalSession{"codex-w1", "codex", "w1", {}, false, std::nullopt}, services);
    ASSERT_TRUE(workspace.attachments());
    EXPECT_EQ(workspace.attachments()->target().machine, "mac");
    EXPECT_FALSE(workspace.bridge().canInsert());
    workspace.resize(800, 500);
    workspace.show();
    // The selection hint sits over the terminal's bottom-right corner.
    TerminalView* terminal = workspace.terminalView()->terminal();
    ASSERT_TRUE(terminal->selectionHintLabel());
    EXPECT_TRUE(terminal->selectionHintLabel()->isVisible());
    // The margin is 8 pixels. QRect::bottomRight() names the last pixel inside the rectangle,
    // hence the further 1: in a terminal 800 wide the label's right edge is at 791.
    EXPECT_EQ(terminal->selectionHintLabel()->geometry().bottomRight(),
              QPoint(terminal->width() - 8 - 1, terminal->height() - 8 - 1));
    ASSERT_TRUE(test::waitUntil([&] { return workspace.bridge().canInsert(); }));
    // canInsert() turning true does not show that tmux has attached the client, so the session's
    // own client list is awaited before text is typed.
    ASSERT_TRUE(test::waitUntil([&] { return tmux({"list-clients", "-F", "#{session_name}"}).standardOutput.contains("codex-w1"); }));

    // An insert has to change the generation, which lets code holding an older value notice that
    // input has happened since.
    const QUuid before = workspace.bridge().inputGeneration;
    test::runTask(workspace.insert("typed-by-the-bar"));
    EXPECT_NE(workspace.bridge().inputGeneration, before);
    ASSERT_TRUE(test::waitUntil([&] {
        // "=codex-w1:" is the exact session name followed by a colon, which selects its current
        // window and pane; "-p" prints the pane's text to standard output.
        return tmux({"capture-pane", "-p", "-t", "=codex-w1:"}).standardOutput.contains("typed-by-the-bar");
    }));

    workspace.dismantleTerminal();
    EXPECT_FALSE(workspace.bridge().canInsert());
    // Once the terminal is dismantled an insert throws, so the caller learns that the text went
    // nowhere.
    EXPECT_THROW(test::runTask(workspace.insert("never")), TerminalAttachmentError);
}

} // namespace
} // namespace tolvane
