// Pending opens on their own: a notification's session opened as its
// conversation tab (also one waiting before the window), the sheets it ends,
// its title, sign-in requests, and the session on screen told back.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/notifications/PendingOpenController.h"
#include "TolvaneMac/window/MacMainWindowMarker.h"
#include "TolvaneMac/window/PushCenter.h"
#include "tests/TolvaneMac/window/WindowFeatureFixture.h"
#include "tests/support/QtPrinters.h"

#include <QtWidgets/QLabel>

namespace tolvane {
namespace {

// Sets a request on a PushCenter and checks that a PendingOpenController both takes it from there
// and carries it out on the window fixture's host. A request may come before or after the
// controller is built, since the center keeps it until it is taken. The way back is checked too:
// the host's selection appears as the center's open session. The tests build each controller as a
// local, so it ends before the center and host it refers to.
class PendingOpenControllerTest : public test::WindowFeatureTest {
protected:
    PushCenter center;
};

TEST_F(PendingOpenControllerTest, ATappedNotificationOpensItsConversationTitledAsTheNotificationSays)
{
    struct Case {
        PushSessionRef ref;
        std::optional<QString> title;
        std::string shown;
    };
    const QList<Case> cases{
        {{"studio-mac", "codex", "n1"}, std::nullopt, "Codex session on Studio Mac mini"},
        {{"box-9", "claude", "n2"}, std::nullopt, "Claude Code session on box-9"}, // an unknown machine by its id
        {{"box-9", "claude", "n3"}, QString("Build failed"), "Build failed"},
    };
    // One controller serves all the cases, so each open also has to replace the session told back
    // by the case before.
    PendingOpenController pending(center, *host);
    PushCenter& push = center;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        push.setPendingOpen(c.ref, c.title);
        EXPECT_FALSE(push.pendingOpen()) << "taken";
        ASSERT_FALSE(host->opened.isEmpty());
        // The list grows with each case, so the newest entry is the one to read. Its id for the
        // second case is "conversation/box-9|claude|n2".
        const SelectedTerminal opened = host->opened.last();
        EXPECT_EQ(opened.id(), "conversation/" + c.ref.machine + "|" + c.ref.cli + "|" + c.ref.id);
        EXPECT_EQ(opened.sessionTarget()->title.toStdString(), c.shown);
        EXPECT_EQ(push.openSession(), (PushOpenSession{c.ref.machine, c.ref.cli, {c.ref.id}})) << "told back as on screen";
    }
    // With nothing selected, the center must forget the session as well.
    host->state->setSelected(std::nullopt);
    EXPECT_FALSE(push.openSession());
}

TEST_F(PendingOpenControllerTest, AnOpenWaitingBeforeTheWindowIsTakenAtOnceAndEndsTheMainWindowsSheets)
{
    // Marked before the controller is built, because its constructor already takes the waiting
    // open and ends the sheets.
    MacMainWindowMarker::mark(host->window.get());
    auto* frame = new QLabel("sheet");
    auto* sheet = new SheetWindow(frame, host->window.get());
    sheet->present();
    ASSERT_TRUE(sheet->isVisible());
    center.setPendingOpen(PushSessionRef{"studio-mac", "codex", "n1"});
    PendingOpenController pending(center, *host);
    EXPECT_FALSE(center.pendingOpen());
    ASSERT_EQ(host->opened.size(), 1);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(PendingOpenControllerTest, ASignInRequestBecomesTheSignInTarget)
{
    PendingOpenController pending(center, *host);
    center.setPendingSignIn(CLISignInTarget{"studio-mac", "codex"});
    EXPECT_FALSE(center.pendingSignIn());
    ASSERT_TRUE(host->state->signInTarget());
    EXPECT_EQ(host->state->signInTarget()->id(), "studio-mac/codex");
    // A sign-in request leaves the conversation tabs alone.
    EXPECT_TRUE(host->opened.isEmpty());
}

} // namespace
} // namespace tolvane
