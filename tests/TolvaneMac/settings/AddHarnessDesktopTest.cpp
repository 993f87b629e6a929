// CLI management through the main window: Settings → "CLIs…" → "Add or
// manage CLIs" hides a demo CLI, the catalogue refresh publishes the change
// and the rail's Filters dialog no longer offers it; the Settings window's
// "Models" section reads and saves the hosted provider.
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/models/FilterCLIList.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/views/harness/AddHarnessView.h"
#include "TolvaneKit/views/harness/HostedProviderPicker.h"
#include "TolvaneKit/views/harness/ManageHarnessRow.h"
#include "TolvaneKit/views/rail/RailFilterSections.h"
#include "TolvaneKit/views/rail/RailFilterTile.h"
#include "TolvaneKit/views/rail/RailSearchDialog.h"
#include "TolvaneKit/views/rail/RailSearchPanel.h"
#include "TolvaneKit/views/rail/RailSymbolButton.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/rail/controls/RailSidebarControls.h"
#include "TolvaneMac/settings/AddHarnessSheet.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/TolvaneKit/views/harness/HarnessViewsSupport.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Follows changes made in the settings windows out to process-wide state: the published CLI
// catalogue and the hosted provider kept by TolvaneIconMap. Both outlive a test, so the fixture
// saves them in SetUp and restores them in TearDown. Each test calls open() first, then works
// through the real widgets and waits on conditions wherever the server's answer or a refresh has
// to arrive.
class AddHarnessDesktop : public test::AppShellTest {
protected:
    // The snapshots are taken before open() builds the app, so they hold the values from before
    // the test's own changes.
    void SetUp() override
    {
        AppShellTest::SetUp();
        catalogueBefore = HarnessCatalogStore::shared().catalog();
        providerBefore = TolvaneIconMap::hostedProvider();
        storeDemoSession(false);
    }
    // The window goes first: it was built on the app and must not outlive it, nor see the restored
    // values. The base class is torn down last.
    void TearDown() override
    {
        window.reset();
        // The process-wide catalogue goes back to what other tests expect.
        HarnessCatalogStore::shared().publish(catalogueBefore);
        TolvaneIconMap::setHostedProvider(providerBefore);
        AppShellTest::TearDown();
    }
    // The machine refresh runs to its end before the window is built, so the window starts with
    // its result. The fixture owns the window; the returned reference is good until TearDown.
    MainWindow& open()
    {
        makeApp();
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        return *window;
    }
    // Searches below each top-level widget, because sheets and the settings window need not be
    // children of the main window. Hidden matches are skipped, so null means absent or closed, and
    // callers can wait for either change. A top-level widget that itself bears the name is not
    // found.
    template <class W = QWidget> W* shown(const QString& name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    // Asks the process-wide list instead of a widget, so it shows whether a catalogue change has
    // taken effect outside the sheet.
    bool offered(const CLIKind& kind)
    {
        return CLIKind::pickable().contains(kind);
    }

    HarnessCatalog catalogueBefore;
    QString providerBefore;
    std::unique_ptr<MainWindow> window;
};

TEST_F(AddHarnessDesktop, HidingACLIDropsItFromTheRailFilters)
{
    open();
    // Before: the Filters dialog offers Claude Code.
    auto* controls = window->findChild<RailSidebarControls*>("rail-sidebar-controls");
    ASSERT_TRUE(controls);
    ASSERT_TRUE(test::waitUntil([&] { return controls->sessionCount() > 0; }));
    auto* panel = window->findChild<RailSearchPanel*>();
    QTest::mouseClick(panel->filtersToggle(), Qt::LeftButton);
    ASSERT_TRUE(controls->dialog());
    // The tile has to exist beforehand, or its absence at the end would prove nothing.
    ASSERT_NE(controls->dialog()->sections()->tile("rail-filter-cli-claude"), nullptr);
    EXPECT_TRUE(controls->dialog()->sections()->tile("rail-filter-cli-claude")->isVisible());
    controls->dialog()->doneButton()->click();
    // The same toggle is clicked again at the end, so the filters must be fully closed by then.
    ASSERT_TRUE(test::waitUntil([&] { return !panel->showFilters(); }));

    window->openSettings();
    ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "clis", "cli-list"));
    auto* clis = window->settingsWindow()->findChild<QPushButton*>("settings-clis");
    ASSERT_TRUE(clis);
    clis->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown<QPushButton>("cli-add-manage") != nullptr; }));
    EXPECT_EQ(shown<QPushButton>("cli-add-manage")->text(), "Add or manage CLIs");
    shown<QPushButton>("cli-add-manage")->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown<AddHarnessView>("add-harness") != nullptr; }));
    QWidget* sheet = shown("add-harness-sheet");
    ASSERT_TRUE(sheet);
    EXPECT_GE(sheet->width(), AddHarnessSheet::minimumWidth);
    EXPECT_GE(sheet->height(), AddHarnessSheet::minimumHeight);
    EXPECT_EQ(sheet->findChild<QLabel*>("add-harness-sheet-title")->text(), "Add or manage CLIs");
    AddHarnessView* screen = shown<AddHarnessView>("add-harness");
    // A finished read alone is not enough: the rows are dereferenced below, so the wait also
    // covers the row's existence.
    ASSERT_TRUE(test::waitUntil([&] { return screen->store()->readsDone() >= 1 && screen->row("claude"); }));
    EXPECT_EQ(screen->row("crush")->originTag()->text(), "Added");
    ASSERT_TRUE(offered(CLIKind::claude()));

    QTest::mouseClick(screen->row("claude")->hideButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return screen->store()->notice() == QString("Claude Code hidden from pickers."); }));
    // The sheet's change ran the catalogue refresh: the new revision is published.
    ASSERT_TRUE(test::waitUntil([&] { return !offered(CLIKind::claude()); }));
    // Ties the result to the revision published after the change, which offered() alone cannot
    // show.
    EXPECT_TRUE(HarnessCatalogStore::shared().catalog().revision.endsWith("-2"));
    // Claude is named in the list passed in, so only the catalogue can be what removes it.
    EXPECT_FALSE(FilterCLIList::clis(HarnessCatalogStore::shared().catalog(), {CLIKind::claude(), CLIKind::codex()}, {}, std::nullopt)
                     .contains(CLIKind::claude()));
    // The row is looked up again on each pass, so a rebuilt list does no harm. A hidden CLI stays
    // listed here, marked with a tag.
    ASSERT_TRUE(test::waitUntil([&] { return screen->row("claude") && screen->row("claude")->hiddenTag()->isVisible(); }));
    sheet->findChild<QAbstractButton*>("sheet-done")->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown("add-harness-sheet") == nullptr; }));

    // The rail's Filters dialog offers the CLI no more.
    QTest::mouseClick(panel->filtersToggle(), Qt::LeftButton);
    RailSearchDialog* dialog = controls->dialog();
    ASSERT_TRUE(dialog);
    // The Codex tile is the control: it shows that the sections were built, so a missing Claude
    // tile is not just an empty dialog.
    EXPECT_NE(dialog->sections()->tile("rail-filter-cli-codex"), nullptr);
    RailFilterTile* claude = dialog->sections()->tile("rail-filter-cli-claude");
    EXPECT_TRUE(!claude || !claude->isVisible()) << "a hidden CLI has no tile";
}

TEST_F(AddHarnessDesktop, ModelsSectionSavesTheHostedProvider)
{
    open();
    window->openSettings();
    ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "models", "providers"));
    auto* picker = window->settingsWindow()->findChild<HostedProviderPicker*>();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(window->settingsWindow()->findChild<QWidget*>("settings-models")->isVisible());
    // The field is read only once the stored choice has loaded; before that its text would say
    // nothing about the server's value.
    ASSERT_TRUE(test::waitUntil([&] { return picker->selection()->loaded(); }));
    EXPECT_EQ(picker->field()->displayValue(), "NanoGPT (default)");
    ASSERT_TRUE(test::pickIn(picker->field(), "OpenRouter"));
    // Waiting for the saved value also ensures that a request exists before last() is called on
    // the recorded list.
    ASSERT_TRUE(test::waitUntil([&] { return picker->selection()->saved() == "openrouter"; }));
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo("/api/home/hosted-provider").last().body).object(),
              (QJsonObject{{"provider", "openrouter"}}));
    // The save must reach the process-wide provider as well as the picker, which is why TearDown
    // puts it back.
    EXPECT_EQ(TolvaneIconMap::hostedProvider(), "openrouter");
    EXPECT_EQ(picker->field()->displayValue(), "OpenRouter");
}

} // namespace
} // namespace tolvane
