// The session sheets on their own: the history reader a terminal header
// offers, the CLI sign-in sheet, and how a sheet and its target end together.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/window/SessionHistoryReader.h"
#include "TolvaneMac/window/SessionSheetsController.h"
#include "tests/TolvaneMac/window/WindowFeatureFixture.h"
#include "tests/support/QtPrinters.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Drives the sheets through the window's state: a header action or a setter puts a target there,
// the controller shows a sheet for it, and closing the sheet clears the target again. The
// controller has to exist before header() is called, because constructing it registers the header
// item that header() runs.
const SessionAccessTarget kSheetsBackup{MachineID("server"), CLIKind("claude"), "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11", "Backup"};

class SessionSheetsControllerTest : public test::WindowFeatureTest {
protected:
    /// Runs the header items registered with the host for a header of `surface`; returns the menu offers.
    SessionHeaderMenuContext header(SessionWorkspaceSurface surface, SessionHeaderBar*& bar)
    {
        // The host window is the row's parent and so owns the row, its layout and the bar; the bar
        // stays usable after this returns.
        auto* row = new QWidget(host->window.get());
        auto* layout = new QHBoxLayout(row);
        bar = new SessionHeaderBar(*context, SessionHeaderBar::Session{kSheetsBackup, std::nullopt, surface, true}, nullptr, row);
        layout->addWidget(bar);
        SessionHeaderMenuContext menu;
        // Items receive the menu by pointer and fill in their offers, such as hasHistory, before
        // it is returned.
        for (const SessionHeaderItem& item : host->windowSlots.headerItems) item({kSheetsBackup, surface, bar, layout, &menu});
        return menu;
    }
};

TEST_F(SessionSheetsControllerTest, ATerminalHeaderOffersTheHistoryReaderAndItsSheetFollowsTheTarget)
{
    SessionSheetsController sheets(*app, *host);
    // With no item registered, header() would return an untouched menu and the conversation check
    // below would pass without testing anything.
    ASSERT_EQ(host->windowSlots.headerItems.size(), 1);
    SessionHeaderBar* chat = nullptr;
    EXPECT_FALSE(header(SessionWorkspaceSurface::conversation, chat).hasHistory) << "a conversation shows its history itself";
    // Leaving the action off the menu is not enough: running it on a conversation header must set
    // no target either.
    chat->run(SessionActionID::Case::readHistory);
    EXPECT_FALSE(host->state->historyTarget());

    SessionHeaderBar* terminal = nullptr;
    EXPECT_TRUE(header(SessionWorkspaceSurface::terminal, terminal).hasHistory);
    terminal->run(SessionActionID::Case::readHistory);
    ASSERT_TRUE(host->state->historyTarget());
    EXPECT_EQ(*host->state->historyTarget(), (SessionConversationTarget{"server", "claude", kSheetsBackup.sessionID}));
    QPointer<SheetWindow> sheet = sheets.historySheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentWidget(), host->window.get());
    auto* reader = sheet->findChild<SessionHistoryReader*>();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(test::waitUntil([&] { return !reader->isLoading(); }));

    // Closing the sheet clears the target; clearing the target closes the sheet.
    sheet->reject();
    EXPECT_FALSE(host->state->historyTarget());
    terminal->run(SessionActionID::Case::readHistory);
    ASSERT_TRUE(sheets.historySheet());
    host->state->setHistoryTarget(std::nullopt);
    // A sheet that is gone or only hidden counts as closed, since its deletion may come later.
    EXPECT_TRUE(!sheets.historySheet() || !sheets.historySheet()->isVisible());
}

TEST_F(SessionSheetsControllerTest, TheSignInSheetNamesTheCLIAndMachineAndANewTargetReplacesIt)
{
    SessionSheetsController sheets(*app, *host);
    host->state->setSignInTarget(CLISignInTarget{"studio-mac", "codex"});
    // QPointer turns null if the replaced sheet is deleted, so the later check can look at it
    // either way.
    QPointer<SheetWindow> first = sheets.signInSheet();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame()->objectName(), "cli-sign-in-sheet");
    const auto says = [](SheetWindow* sheet, const QString& text) {
        for (QLabel* label : sheet->frame()->findChildren<QLabel*>())
            if (label->text() == text) return true;
        return false;
    };
    // The machine id "studio-mac" is shown by its name, while "box-9" below appears as it stands.
    EXPECT_TRUE(says(first, "Sign in to Codex on Studio Mac mini"));

    // Setting a target while a sheet is open closes the old sheet, and a close normally clears the
    // target; here it must not take the new one with it.
    host->state->setSignInTarget(CLISignInTarget{"box-9", "claude"});
    SheetWindow* second = sheets.signInSheet();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_TRUE(says(second, "Sign in to Claude Code on box-9"));
    ASSERT_TRUE(host->state->signInTarget()) << "the replaced sheet's close left the new target";
    second->frame()->findChild<QPushButton*>("sheet-done")->click();
    EXPECT_FALSE(host->state->signInTarget());
}

} // namespace
} // namespace tolvane
