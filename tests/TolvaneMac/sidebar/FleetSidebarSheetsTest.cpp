// The rail's pending session sheets: a resume-on request opens its sheet over
// the rail's window, a pick resumes the saved demo session on "studio-mac"
// and selects its terminal tab through the window's tab opener, and closing
// clears the request; an OpenCode success becomes the rail's toast.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneMac/sessionactions/MacOpenCodeManagementSheet.h"
#include "TolvaneMac/sidebar/FleetSidebarSheets.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "tests/TolvaneMac/sessionactions/ActionFlowsTestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Drives the rail's pending session sheets with real mouse clicks and checks what they leave
// behind. Setting a request on the sheets object opens the matching sheet over the host window;
// finishing or cancelling it clears the request. Results leave by two paths: a resumed session
// goes through the openTab callback into the fixture's selected tab, and an OpenCode result
// becomes the store's toast. Requests go to the test server, so the tests wait for the state they
// expect.
class FleetSidebarSheetsTest : public test::ActionFlowsTest {
protected:
    void SetUp() override
    {
        test::ActionFlowsTest::SetUp();
        FleetSidebarStore::Parts storeParts;
        storeParts.clock = &clock;
        storeParts.makeClient = [this] { return client(); };
        store = std::make_unique<FleetSidebarStore>(std::move(storeParts));
        window.resize(900, 600);
        window.show();
        FleetSidebarSheets::Parts parts;
        parts.host = &window;
        parts.makeClient = [this] { return client(); };
        parts.store = store.get();
        parts.openTab = [this](const SelectedTerminal& tab) { selected = tab; };
        parts.thisComputer = [] { return std::optional<MachineID>(MachineID("workstation")); };
        sheets = std::make_unique<FleetSidebarSheets>(parts);
    }

    // Members are destroyed in reverse order, so the sheets go before the store and the window to
    // which they hold plain pointers.
    ManualClock clock;
    QWidget window;
    std::unique_ptr<FleetSidebarStore> store;
    std::unique_ptr<FleetSidebarSheets> sheets;
    std::optional<SelectedTerminal> selected;
};

TEST_F(FleetSidebarSheetsTest, ResumeOnStudioMacSelectsItsTerminalTab)
{
    const SessionAccessTarget saved{MachineID("server"), CLIKind("claude"), "s-api-rate", "Add rate limits to the public API"};
    sheets->setResumeOnRequest(MacResumeOnRequest{saved});
    MacResumeOnSheet* sheet = sheets->resumeOnSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet must sit inside a SheetWindow of its own and not directly in the host window.
    ASSERT_NE(qobject_cast<SheetWindow*>(sheet->window()), nullptr);
    test::actionFlowsSnapshot(sheet->window(), QStringLiteral("resume-on-sheet-window"));
    QTest::mouseClick(sheet->machineButton(MachineID("studio-mac")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return selected.has_value(); }));
    // A tab id joins machine, cli and session id with slashes, unlike the "|" in row keys. The
    // session was saved on "server", so the machine part shows that the pick took effect.
    EXPECT_EQ(selected->id(), QStringLiteral("studio-mac/claude/s-api-rate"));
    EXPECT_TRUE(selected->isRemote());
    // The tab may be selected before the sheet has closed, so the cleared request is awaited
    // separately.
    ASSERT_TRUE(test::waitUntil([&] { return !sheets->resumeOnRequest(); }));
    EXPECT_EQ(lastBody(QStringLiteral("/api/home/sessions/transfer-resume")).value("to").toObject().value("machine").toString(),
              QStringLiteral("studio-mac"));
}

TEST_F(FleetSidebarSheetsTest, CancelClearsTheRequestAndOpenCodeSuccessIsTheToast)
{
    sheets->setResumeOnRequest(MacResumeOnRequest{SessionAccessTarget{MachineID("server"), CLIKind("claude"), "s-api-rate", "A"}});
    QTest::mouseClick(sheets->resumeOnSheet()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !sheets->resumeOnRequest(); }));
    // No tab was opened, so cancelling did not resume the session.
    EXPECT_FALSE(selected);

    sheets->setOpenCodeRequest(MacOpenCodeManagementRequest{
        SessionAccessTarget{MachineID("workstation"), CLIKind("opencode"), "oc-118", "Importer"},
        MacOpenCodeManagementRequest::Operation::rename, false});
    MacOpenCodeManagementSheet* sheet = sheets->openCodeSheet();
    ASSERT_NE(sheet, nullptr);
    // Replaces the title "Importer" from the request, and the toast below must quote the new text.
    sheet->titleField()->setText(QStringLiteral("Importer v2"));
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !sheets->openCodeRequest(); }));
    EXPECT_EQ(store->toast(), QStringLiteral("Renamed to Importer v2."));
}

} // namespace
