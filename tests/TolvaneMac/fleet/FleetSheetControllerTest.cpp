// The fleet's sheets on their own: each flag's sheet over the window, once,
// tied to its flag both ways.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/fleet/FleetSheetController.h"
#include "tests/TolvaneMac/window/WindowFeatureFixture.h"
#include "tests/support/QtPrinters.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Checks that a controller keeps each fleet flag and its sheet in step: raising the flag opens the
// sheet, and closing either one closes the other. Tests build the controller on the fixture's app
// and host, change flags through FleetOps and look at the resulting SheetWindow. Closed sheets are
// deleted later through posted events, so the tests flush those events by hand before they raise a
// flag again or count windows.
class FleetSheetControllerTest : public test::WindowFeatureTest {};

// Takes every listed flag through the same round with one controller: open, raise again, close
// from the sheet, reopen, close from the flag.
TEST_F(FleetSheetControllerTest, EachFlagPresentsItsSheetOnceAndTheSheetAndFlagCloseTogether)
{
    struct Case {
        FleetOps::Flag flag;
        QString frame;
        QString title;
    };
    const QList<Case> cases{
        {FleetOps::Flag::machineDisplay, "machine-display-sheet", "Machine icons & names"},
        {FleetOps::Flag::update, "update-all-sheet", "Update all CLIs"},
        {FleetOps::Flag::assign, "assign-task-sheet", "Assign a task"},
        {FleetOps::Flag::supervisor, "fleet-supervisor-sheet", "Fleet Supervisor"},
        {FleetOps::Flag::newSession, "new-session-sheet", "New session"},
    };
    FleetSheetController sheets(*app, *host);
    FleetOps& ops = app->ops();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.toStdString());
        EXPECT_FALSE(sheets.sheet(c.flag));
        ops.set(c.flag, true);
        // Held weakly so that the test can later see the sheet being deleted, not merely hidden.
        QPointer<SheetWindow> sheet = sheets.sheet(c.flag);
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->parentWidget(), host->window.get());
        EXPECT_EQ(sheet->frame()->objectName(), c.frame);
        bool titled = false;
        // Any label in the frame may carry the title, so its place in the layout is left open.
        for (QLabel* label : sheet->frame()->findChildren<QLabel*>()) titled = titled || label->text() == c.title;
        EXPECT_TRUE(titled);
        // A sheet whose own view has not landed says so in words, never an empty window.
        if (QLabel* detail = sheet->frame()->findChild<QLabel*>("sheet-detail")) {
            EXPECT_TRUE(detail->text().endsWith("is not available yet.") || detail->text().endsWith("are not available yet."))
                << detail->text().toStdString();
        }
        // Raised again: the same sheet.
        ops.set(c.flag, true);
        // The count of one also covers earlier cases: a closed sheet that had not been deleted yet
        // would still be a child of the window and make it two.
        EXPECT_EQ(sheets.sheet(c.flag), sheet.data());
        EXPECT_EQ(host->window->findChildren<SheetWindow*>().size(), 1);
        // Done lowers the flag.
        QTest::mouseClick(sheet->frame()->findChild<QPushButton*>("sheet-done"), Qt::LeftButton);
        EXPECT_FALSE(ops.flag(c.flag));
        // The test body runs no event loop, so deleteLater() would not take effect here unless its
        // events are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(sheet);
        // Lowered elsewhere: the sheet closes.
        ops.set(c.flag, true);
        ASSERT_TRUE(sheets.sheet(c.flag));
        ops.set(c.flag, false);
        // Either outcome counts as closed, since a hidden sheet may still be waiting for deletion.
        // The flush below removes it before the next case.
        EXPECT_TRUE(!sheets.sheet(c.flag) || !sheets.sheet(c.flag)->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Covers a flag that is already up when the controller is built, then the target line of the
// supervisor sheet for no selection, a conversation and a view-only tab.
TEST_F(FleetSheetControllerTest, AFlagRaisedBeforeTheWindowOpensItsSheetAndTheSupervisorNamesTheSelectedSession)
{
    app->ops().set(FleetOps::Flag::supervisor, true);
    FleetSheetController sheets(*app, *host);
    ASSERT_TRUE(sheets.sheet(FleetOps::Flag::supervisor));
    // Looks the sheet up on each call, because every raise after a close makes a new one. Call it
    // only while the supervisor sheet is open.
    const auto detail = [&] {
        return sheets.sheet(FleetOps::Flag::supervisor)->frame()->findChild<QLabel*>("supervisor-target")->text();
    };
    const QString none = "Select a session first, then open Fleet Supervisor.";
    EXPECT_EQ(detail(), none);
    // Dismissing the sheet has to lower the flag too; otherwise raising it again below would be no
    // change.
    sheets.sheet(FleetOps::Flag::supervisor)->reject();
    EXPECT_FALSE(app->ops().showSupervisor());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    host->state->setSelected(SelectedTerminal::conversation(
        SessionAccessTarget{MachineID("server"), CLIKind("claude"), "orch-7d41c2a9b3e5", "Release"}));
    app->ops().set(FleetOps::Flag::supervisor, true);
    // Made of the machine's display name, the CLI's display name and the session id, joined by
    // middle dots. The session's title, "Release", is not part of it.
    EXPECT_EQ(detail(), QStringLiteral("Home server \u00B7 ") + CLIKind("claude").displayName() + QStringLiteral(" \u00B7 orch-7d41c2a9b3e5"));
    sheets.sheet(FleetOps::Flag::supervisor)->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A read-only tail is no session to act on.
    host->state->setSelected(SelectedTerminal::viewOnly(
        SessionAccessTarget{MachineID("server"), CLIKind("claude"), "orch-7d41c2a9b3e5", "Release"}));
    // The selection names the same session as before and differs only in being view-only, so the
    // prompt to select a session must come from that alone.
    app->ops().set(FleetOps::Flag::supervisor, true);
    EXPECT_EQ(detail(), none);
}

} // namespace
} // namespace tolvane
