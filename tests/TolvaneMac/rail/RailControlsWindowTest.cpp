// The rail's controls in the signed-in main window against the stand-in
// server's demo fleet: brand line, search panel and footer around the list's
// place; a type tile in the Filters dialog changes its session count; the
// sort menu writes the shared settings; pictures in light and dark.
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterablePopoverMenuList.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneKit/stores/settings/SettingsV2DeepLink.h"
#include "TolvaneKit/views/rail/RailAccountFooter.h"
#include "TolvaneKit/views/rail/RailFilterTile.h"
#include "TolvaneKit/views/rail/RailSearchDialog.h"
#include "TolvaneKit/views/rail/RailSearchPanel.h"
#include "TolvaneKit/views/rail/RailSortMenu.h"
#include "TolvaneKit/views/rail/RailSymbolButton.h"
#include "TolvaneKit/views/rail/SessionDrawerHeader.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/rail/controls/RailSidebarControls.h"
#include "TolvaneMac/settings/SettingsV2MacRoot.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace tolvane;

namespace {

// One test walks a single signed-in window from layout checks through search, filters, sorting and
// settings to the final pictures, and the steps share state. The unfiltered session count and row
// count taken early are the baselines later steps compare against, so each narrowing step is
// undone before the next begins. The fixture adds the two things the base shell test doesn't do
// here: dropping the stored sort choice and writing pictures.
class RailControlsWindowTest : public test::AppShellTest {
protected:
    void TearDown() override
    {
        // Choosing a sort mode writes to the preferences, which outlive the window, so the keys
        // are removed here to keep a machine sort from leaking into a later test.
        Preferences().remove(RailSortModes::storageKey());
        Preferences().remove(RailSortModes::pinnedManualKey());
        test::AppShellTest::TearDown();
    }
    // Pictures go to a "snapshots" folder beside the test binary. The results of creating the
    // folder and saving are not checked, so a picture that can't be written doesn't fail the test.
    static void savePicture(QWidget* widget, const QString& name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
        QDir().mkpath(dir);
        widget->grab().save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
    }
};

} // namespace

TEST_F(RailControlsWindowTest, ControlsSitAroundTheListAndDriveTheSharedSettings)
{
    // The session is stored before the app is made, so that the window starts out signed in.
    storeDemoSession(true);
    MainWindow window(makeApp());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* sidebar = window.findChild<QWidget*>(QStringLiteral("fleet-sidebar"));
    ASSERT_NE(sidebar, nullptr);

    // The top inset (brand line, new-session button, search panel), the
    // notices, the session list, the machine reach lines under it, the restore
    // section, the empty space and the footer: top to bottom.
    auto* layout = qobject_cast<QVBoxLayout*>(sidebar->layout());
    ASSERT_NE(layout, nullptr);
    QStringList order;
    // Spacers and nested layouts have no widget and are skipped, so the list holds just the named
    // sections in layout order.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget()) order << w->objectName();
    EXPECT_EQ(order, (QStringList{"rail-top-inset", "rail-notices", "rail-list", "rail-reach-lines", "rail-restore-section",
                                  "rail-empty-space", "rail-account-footer"}));
    // Index 2 is "rail-list" in the order above: the list takes the spare height. This index
    // counts layout items, including ones the loop skips, so a spacer added ahead of the list
    // would shift it.
    EXPECT_EQ(layout->stretch(2), 1);
    QWidget* top = sidebar->findChild<QWidget*>(QStringLiteral("rail-top-inset"));
    ASSERT_NE(top, nullptr);
    // Compares the top edges of two widgets in the inset's coordinates, because they may sit under
    // different parents. A name that isn't found gives false, so a renamed widget fails the
    // expectation instead of crashing.
    const auto below = [top](const char* upper, const char* lower) {
        const QWidget* a = top->findChild<QWidget*>(QString::fromLatin1(upper));
        const QWidget* b = top->findChild<QWidget*>(QString::fromLatin1(lower));
        return a && b && a->mapTo(top, QPoint()).y() < b->mapTo(top, QPoint()).y();
    };
    EXPECT_TRUE(below("session-drawer-header", "rail-new-session"));
    EXPECT_TRUE(below("rail-new-session", "rail-search-panel"));
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    auto* header = sidebar->findChild<SessionDrawerHeader*>();
    EXPECT_TRUE(header->titleBlock()->accessibleName().startsWith("Tolvane, Mac "));
    EXPECT_EQ(header->closeButton(), nullptr) << "the desktop list has no close action";

    // The footer names the owner once the profile is read.
    auto* footer = sidebar->findChild<RailAccountFooter*>();
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return footer->nameText() == "Demo Owner"; }));

    // The rows of the demo fleet arrive for the dialog's count.
    auto* controls = sidebar->findChild<RailSidebarControls*>(QStringLiteral("rail-sidebar-controls"));
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return controls->sessionCount() > 0; }));
    // Taken before a filter is set. The Done button's title must differ from this count once a
    // type is picked and return to it after clearing.
    const int mains = controls->sessionCount();

    // The search field writes the shared text, and the list narrows at once.
    auto* rail = sidebar->findChild<FleetSidebarList*>(QStringLiteral("rail-list"));
    ASSERT_NE(rail, nullptr);
    // At least two rows are needed for the checks below: with one row, no count could be above
    // zero and still less than the total.
    ASSERT_TRUE(test::waitUntil([&] { return int(rail->rows().keys().size()) > 1; }));
    const int listed = int(rail->rows().keys().size());
    auto* panel = sidebar->findChild<RailSearchPanel*>();
    QTest::keyClicks(panel->searchField(), QStringLiteral("backup"));
    // Nothing waits between typing and these checks, so the shared text and the rows must both
    // change during the key events themselves.
    EXPECT_EQ(context->railFilter().search(), "backup");
    const int narrowed = int(rail->rows().keys().size());
    EXPECT_GT(narrowed, 0);
    EXPECT_LT(narrowed, listed);
    for (const QString& key : rail->rows().keys()) {
        // Rebuilds each row's key as machine, cli and session id joined by "|", the form
        // "m1|claude|s1", to find the session behind the row. The assertion on the end iterator
        // must come before the session is dereferenced.
        const auto session = std::find_if(rail->sessions().begin(), rail->sessions().end(), [&](const FleetSearchSession& s) {
            return s.machine.rawValue + '|' + s.cli.rawValue + '|' + s.sessionID == key;
        });
        ASSERT_NE(session, rail->sessions().end()) << key.toStdString();
        EXPECT_TRUE(session->matches(QStringLiteral("backup"), FleetSearchScope::all)) << key.toStdString();
    }
    panel->clearButton()->click();
    EXPECT_EQ(context->railFilter().search(), "");
    EXPECT_EQ(int(rail->rows().keys().size()), listed);

    // The Filters dialog: a type tile changes the count at once.
    QTest::mouseClick(panel->filtersToggle(), Qt::LeftButton);
    RailSearchDialog* dialog = controls->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(panel->showFilters());
    EXPECT_EQ(dialog->doneButton()->text(), RailFilterRules::showSessionsTitle(mains));
    RailFilterTile* worker = dialog->sections()->tile(QStringLiteral("rail-filter-type-worker"));
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(worker->isVisible()) << "the tiles are on screen as soon as the dialog is";
    QTest::mouseClick(worker, Qt::LeftButton);
    EXPECT_TRUE(dialog->sections()->tile(QStringLiteral("rail-filter-type-main"))->isVisible());
    // Clicking one tile leaves exactly that type in the set, which counts as one active filter:
    // hence the badge of 1 and "Filters, 1 active" below.
    EXPECT_EQ(context->railFilter().filter().types, QSet<SessionType>{SessionType::worker});
    // The first check shows that the title moved, the second that it follows the current count.
    // The first needs a demo fleet whose worker count differs from the unfiltered count.
    EXPECT_NE(dialog->doneButton()->text(), RailFilterRules::showSessionsTitle(mains));
    EXPECT_EQ(dialog->doneButton()->text(), RailFilterRules::showSessionsTitle(controls->sessionCount()));
    EXPECT_EQ(panel->filtersToggle()->badge(), 1);
    EXPECT_EQ(panel->filtersToggle()->accessibleName(), "Filters, 1 active");
    ASSERT_NE(dialog->sections()->tile(QStringLiteral("rail-filter-cli-claude")), nullptr);
    savePicture(dialog, QStringLiteral("rail-filters-dialog-window"));
    // Clearing keeps the dialog open, so its title can be read once more, and leaves the list
    // unfiltered for the steps after it.
    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->doneButton()->text(), RailFilterRules::showSessionsTitle(mains));
    QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
    // The dialog goes away some time after the click, so its disappearance is waited for; the
    // dialog pointer must not be used past this point.
    EXPECT_TRUE(test::waitUntil([&] { return controls->dialog() == nullptr; }));
    EXPECT_FALSE(panel->showFilters());

    // The sort menu writes the shared sort settings and the stored key.
    RailSortMenu* sort = panel->sortMenu();
    QTest::mouseClick(sort, Qt::LeftButton);
    ASSERT_TRUE(sort->isPresented());
    // The popover is a window of its own and has to be active before its search field is typed
    // into. Typing narrows the menu to the entry and Return picks it.
    QApplication::setActiveWindow(sort->popover());
    ASSERT_TRUE(QTest::qWaitForWindowActive(sort->popover()));
    QLineEdit* field = sort->menu()->list()->searchBar()->field();
    QTest::keyClicks(field, QStringLiteral("Machine"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(context->railSort().sortMode(), RailSortMode::machine);
    EXPECT_EQ(Preferences().string(RailSortModes::storageKey()), "machine");
    EXPECT_EQ(sort->toolTip(), "Sort: Machine · Grouped");
    // The sort popover must be gone before the footer's popover is opened and activated.
    ASSERT_TRUE(test::waitUntil([&] { return !sort->isPresented(); }));

    // "Profile and avatar" leaves its link waiting and brings up the settings, which open on its tab.
    EXPECT_EQ(window.settingsWindow(), nullptr);
    footer->presentMenu();
    ASSERT_TRUE(footer->isMenuPresented());
    QApplication::setActiveWindow(footer->popover());
    ASSERT_TRUE(QTest::qWaitForWindowActive(footer->popover()));
    QLineEdit* accountField = footer->menu()->list()->searchBar()->field();
    QTest::keyClicks(accountField, QStringLiteral("Profile"));
    QTest::keyClick(accountField, Qt::Key_Return);
    ASSERT_NE(window.settingsWindow(), nullptr);
    EXPECT_TRUE(window.settingsWindow()->isVisible());
    // An empty pending link shows it was consumed, and the section and tab below show that it was
    // followed.
    EXPECT_FALSE(context->settingsLink().pendingURL()) << "the Settings window took the waiting link";
    EXPECT_EQ(window.settingsWindow()->root()->selectedSectionID(), "general");
    EXPECT_EQ(window.settingsWindow()->root()->selectedTabID(), "profile");
    window.settingsWindow()->close();

    // Pictures for review, light and dark.
    QApplication::setActiveWindow(&window);
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setSchemeOverride(&window, scheme);
        // Lets the scheme change reach the widgets before the window is grabbed; otherwise the
        // picture could still show the previous colours.
        QCoreApplication::processEvents();
        savePicture(&window, scheme == ColorScheme::dark ? QStringLiteral("rail-controls-dark")
                                                         : QStringLiteral("rail-controls-light"));
    }
}
