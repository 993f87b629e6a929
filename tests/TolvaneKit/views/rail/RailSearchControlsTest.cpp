// The rail's search panel, Filters dialog and sort menu, driven as widgets
// over a shared filter settings object and the stored sort settings.
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterablePopoverMenuList.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/components/SheetCloseButton.h"
#include "TolvaneKit/components/SheetHeader.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/organizer/RailFleetDisclosure.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneKit/views/rail/RailFilterTile.h"
#include "TolvaneKit/views/rail/RailSearchDialog.h"
#include "TolvaneKit/views/rail/RailSearchPanel.h"
#include "TolvaneKit/views/rail/RailSortMenu.h"
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/RailSheetContainer.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/views/rail/RailSymbolButton.h"
#include "tests/TolvaneKit/components/Snapshot.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

// Drives the rail's filter and sort controls as widgets and checks what they read from and write
// to the shared settings. The panel and the dialog work on one RailFilterSettings object, so a
// change made there shows in the widgets and a click shows in the object. The sort menu goes
// through RailSortSettings, which keeps raw values in Preferences and posts a notice on the hub.
// Session counts are worked out by the test and handed to the dialog after each change. Keyboard
// and focus steps need an active window first.
QList<MachineID> railTestMachines()
{
    return {MachineID(QStringLiteral("server")), MachineID(QStringLiteral("studio"))};
}

// The state and the catalogue are left unset. The dialog test passes its state in the dialog's own
// options, but a test that builds RailFilterSections directly has to set the state here itself.
RailFilterSections::Options railTestSections(Clock* clock)
{
    RailFilterSections::Options o;
    o.machines = railTestMachines;
    o.machineName = [](const MachineID& id) {
        return id.rawValue == QLatin1String("server") ? QStringLiteral("Home server") : QStringLiteral("Studio");
    };
    o.machineIcon = [](const MachineID& id) {
        return id.rawValue == QLatin1String("server") ? QStringLiteral("server") : QStringLiteral("macbook");
    };
    // Duplicates are allowed: Claude appears twice, and its tile is still found under
    // rail-filter-cli-claude.
    o.sessionCLIs = {CLIKind::claude(), CLIKind::claude(), CLIKind::codex()};
    o.clock = clock;
    o.recorder = FilterableRecorder();
    return o;
}

// The raw machine and CLI values double as display names; the filters under test match on the ids
// and the type.
FleetSearchSession railTestRow(const QString& machine, const QString& cli, const QString& id, SessionType type)
{
    FleetSearchSession::Fields f;
    f.machine = MachineID(machine);
    f.machineName = machine;
    f.cli = CLIKind(cli);
    f.cliName = cli;
    f.sessionID = id;
    f.title = QStringLiteral("Session ") + id;
    f.type = type;
    return FleetSearchSession(std::move(f));
}

// A failed wait leaves only this helper, so the caller goes on and its later focus or key checks
// fail as well.
void showActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

} // namespace

TEST(RailSearchPanel, BadgeCountsActiveFiltersAndNamesTheToggle)
{
    RailFilterSettings state;
    Preferences prefs;
    // Starts without a stored sort mode, so an earlier value cannot affect the sort menu inside
    // the panel.
    prefs.remove(RailSortModes::storageKey());
    RailSortSettings sort(&prefs, nullptr);
    RailSearchPanel::Options o;
    o.state = &state;
    o.sort = &sort;
    RailSearchPanel panel(o);
    QSignalSpy requested(&panel, &RailSearchPanel::filtersRequested);

    struct Case {
        const char* what;
        std::function<void()> change;
        int count;
        const char* name;
    };
    // The cases share one state and build on each other, so their order matters. The count goes 0,
    // 0, then 2 for machine and host flag, then 5 once CLI, status and types are added.
    const Case cases[] = {
        {"nothing", [] {}, 0, "Filters"},
        {"own flag and query count nothing",
         [&] {
             // None of these three reaches the badge. The filter's own includeWorkersAndAutomation
             // is a different value from the flag of the same name on the settings object.
             SessionOrganizerFilter f = state.filter();
             f.includeWorkersAndAutomation = true;
             f.query = QStringLiteral("deploy");
             f.sort = RailSortMode::name;
             state.setFilter(f);
         },
         0, "Filters"},
        {"machine and host flag",
         [&] {
             SessionOrganizerFilter f = state.filter();
             f.machine = MachineID(QStringLiteral("server"));
             state.setFilter(f);
             // This is the flag that counts; the filter's field was already true in the case
             // before and added nothing.
             state.setIncludeWorkersAndAutomation(true);
         },
         2, "Filters, 2 active"},
        {"all five",
         [&] {
             SessionOrganizerFilter f = state.filter();
             f.cli = CLIKind::codex();
             f.status = SessionOrganizerStatus::archived;
             // An empty set differs from the default, which has every type chosen, so it counts as
             // one active filter.
             f.types = {};
             state.setFilter(f);
         },
         5, "Filters, 5 active"},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(panel.activeFilterCount(), c.count) << c.what;
        // A missing badge is read as 0, so the first two cases also accept a toggle without one.
        EXPECT_EQ(panel.filtersToggle()->badge().value_or(0), c.count) << c.what;
        EXPECT_EQ(panel.filtersToggle()->accessibleName(), QString::fromUtf8(c.name)) << c.what;
    }
    QTest::mouseClick(panel.filtersToggle(), Qt::LeftButton);
    QTest::mouseClick(panel.filtersToggle(), Qt::LeftButton);
    EXPECT_EQ(requested.count(), 2) << "the toggle only opens; each press asks again";

    // The clear button follows the text; clearing writes the shared text.
    EXPECT_FALSE(panel.clearButton()->isVisibleTo(&panel));
    QTest::keyClicks(panel.searchField(), QStringLiteral("d"));
    EXPECT_EQ(state.search(), "d");
    // The panel has not been shown at this point, so isVisible() would be false in any case.
    // isVisibleTo() asks whether the button would appear together with the panel.
    EXPECT_TRUE(panel.clearButton()->isVisibleTo(&panel));
    QTest::mouseClick(panel.clearButton(), Qt::LeftButton);
    EXPECT_EQ(state.search(), "");
    EXPECT_EQ(panel.searchField()->text(), "");
    EXPECT_FALSE(panel.clearButton()->isVisibleTo(&panel));
    test::snapshot(&panel, QStringLiteral("rail-search-panel"), ColorScheme::light, QSize(320, 70));
}

TEST(RailSearchPanel, CompactLayoutMovesTheControlsWhileSearching)
{
    struct Step {
        const char* what;
        std::function<void(RailSearchPanel&, RailFilterSettings&)> act;
        bool stacked;
    };
    RailFilterSettings state;
    Preferences prefs;
    RailSortSettings sort(&prefs, nullptr);
    RailSearchPanel::Options o;
    o.state = &state;
    o.sort = &sort;
    o.compactRail = true;
    RailSearchPanel panel(o);
    panel.resize(320, 120);
    showActive(&panel);
    // Created after the window became active, so focus changes caused by showing it are not
    // counted.
    QSignalSpy focus(&panel, &RailSearchPanel::searchFocusChanged);
    // The sort menu's container is what moves as a whole. Its parent at a given moment tells which
    // place it is in.
    QWidget* controls = panel.sortMenu()->parentWidget();

    // Each step starts from the state the last one left. The controls go below while the field has
    // focus or holds text: focus alone is enough, after Return the text "api" alone is enough, and
    // with both gone they move back.
    const Step steps[] = {
        {"unfocused and empty", [](RailSearchPanel&, RailFilterSettings&) {}, false},
        {"focused", [](RailSearchPanel& p, RailFilterSettings&) { p.searchField()->setFocus(Qt::MouseFocusReason); }, true},
        {"typed", [](RailSearchPanel& p, RailFilterSettings&) { QTest::keyClicks(p.searchField(), QStringLiteral("api")); },
         true},
        {"Return drops the focus, the text keeps them below",
         [](RailSearchPanel& p, RailFilterSettings&) { QTest::keyClick(p.searchField(), Qt::Key_Return); }, true},
        {"emptied while unfocused", [](RailSearchPanel&, RailFilterSettings& s) { s.setSearch(QString()); }, false},
    };
    for (const Step& s : steps) {
        s.act(panel, state);
        EXPECT_EQ(panel.stacksControls(), s.stacked) << s.what;
        EXPECT_EQ(panel.controlsRow()->isVisibleTo(&panel), s.stacked) << s.what;
        // The actual parent is compared too, because a visible row that never received the
        // controls would pass the check above.
        EXPECT_EQ(controls->parentWidget() == panel.controlsRow(), s.stacked) << s.what;
    }
    EXPECT_EQ(focus.count(), 2) << "focus gained and lost, reported once each";
    EXPECT_FALSE(panel.isSearchFocused());

    // Without the compact layout the controls never leave the box.
    o.compactRail = false;
    RailSearchPanel wide(o);
    // In the compact layout text alone stacks the controls, as the Return step showed; here the
    // same condition must have no effect.
    state.setSearch(QStringLiteral("x"));
    EXPECT_FALSE(wide.stacksControls());
    EXPECT_FALSE(wide.controlsRow()->isVisibleTo(&wide));
    // Without the toggle neither the sort menu nor the toggle exists.
    o.showsFilterToggle = false;
    RailSearchPanel bare(o);
    // Both accessors return null in this layout, so code that uses them has to allow for it.
    EXPECT_EQ(bare.sortMenu(), nullptr);
    EXPECT_EQ(bare.filtersToggle(), nullptr);
}

TEST(RailSearchDialog, TilesApplyAtOnceClearKeepsTheSearchAndCountsFollow)
{
    ManualClock clock;
    RailFilterSettings state;
    state.setSearch(QStringLiteral("typed in the sidebar"));
    // Two main sessions and one worker. While workers are not included the worker is left out,
    // which gives the starting count of 2.
    const QList<OrganizedSession> rows = SessionOrganizer::organize(
        {railTestRow("server", "claude", "a", SessionType::main), railTestRow("server", "codex", "b", SessionType::worker),
         railTestRow("studio", "claude", "c", SessionType::main)},
        {});
    RailSearchDialog::Options o;
    o.state = &state;
    o.sections = railTestSections(&clock);
    // Passed in by hand, since the handlers below only run on later changes.
    o.sessionCount = RailFilterRules::sessionCount(rows, state.filter(), false);
    RailSearchDialog dialog(o);
    // The filter and the host flag report their changes through separate signals, and both enter
    // the count. With only one connected, the button's number would go stale after the other
    // changed.
    QObject::connect(&state, &RailFilterSettings::filterChanged, &dialog, [&] {
        dialog.setSessionCount(RailFilterRules::sessionCount(rows, state.filter(), state.includeWorkersAndAutomation()));
    });
    QObject::connect(&state, &RailFilterSettings::includeWorkersAndAutomationChanged, &dialog, [&] {
        dialog.setSessionCount(RailFilterRules::sessionCount(rows, state.filter(), state.includeWorkersAndAutomation()));
    });
    QSignalSpy dismissed(&dialog, &RailSearchDialog::dismissRequested);
    dialog.resize(380, 700);
    showActive(&dialog);
    RailFilterSections* sections = dialog.sections();
    ASSERT_NE(sections, nullptr);

    EXPECT_EQ(dialog.activeNoteText(), "0 active");
    EXPECT_EQ(dialog.doneButton()->text(), "Show 2 sessions");
    ASSERT_NE(sections->tile("rail-filter-status-not-live"), nullptr);
    EXPECT_EQ(sections->tile("rail-filter-status-not-live")->label(), "Saved");
    EXPECT_EQ(sections->tile("rail-filter-cli-claude")->label(), "Claude");
    EXPECT_TRUE(sections->tile("rail-filter-status-all")->isSelectedTile());
    // Compared again after a tap, so a pointer to a tile can be kept across a change of filter. A
    // query in the grid can still take tiles away, as happens further down.
    RailFilterTile* first = sections->tile("rail-filter-machine-studio");
    EXPECT_TRUE(first->isVisible());

    // A machine tile narrows to one session: singular.
    QTest::mouseClick(sections->tile("rail-filter-machine-studio"), Qt::LeftButton);
    EXPECT_EQ(state.filter().machine, MachineID(QStringLiteral("studio")));
    EXPECT_TRUE(sections->tile("rail-filter-machine-studio")->isSelectedTile());
    EXPECT_EQ(dialog.activeNoteText(), "1 active");
    // Session c is the only one on the studio machine.
    EXPECT_EQ(dialog.doneButton()->text(), "Show 1 session");
    // A type tile from all three keeps that type alone.
    EXPECT_EQ(sections->tile("rail-filter-machine-studio"), first) << "a tap redraws the looks, not the tiles";
    QTest::mouseClick(sections->tile("rail-filter-type-worker"), Qt::LeftButton);
    // The machine choice stays in force next to the type. The studio machine has a main session
    // but no worker, so the count drops to 0.
    EXPECT_EQ(state.filter().types, QSet<SessionType>{SessionType::worker});
    EXPECT_TRUE(sections->tile("rail-filter-type-worker")->isSelectedTile());
    EXPECT_EQ(dialog.doneButton()->text(), "Show 0 sessions");
    // The Visibility switch writes the host's flag, not the filter's field.
    QTest::mouseClick(sections->visibilitySwitch(), Qt::LeftButton,
                      {}, sections->visibilitySwitch()->trackRect().center());
    EXPECT_TRUE(state.includeWorkersAndAutomation());
    EXPECT_FALSE(state.filter().includeWorkersAndAutomation);
    // The three are the machine, the type and the host flag.
    EXPECT_EQ(dialog.activeNoteText(), "3 active");
    test::snapshot(&dialog, QStringLiteral("rail-filters-dialog"), ColorScheme::light, QSize(380, 700));
    test::snapshot(&dialog, QStringLiteral("rail-filters-dialog"), ColorScheme::dark, QSize(380, 700));

    // Clear filters: a fresh filter and the flag off; search kept; still open.
    SessionOrganizerFilter withQuery = state.filter();
    // Query and sort do not show in the active count, yet clearing must reset them as well.
    // Setting both first lets the comparison with a default filter prove it. The text typed in the
    // sidebar is kept outside the filter and survives.
    withQuery.query = QStringLiteral("old");
    withQuery.sort = RailSortMode::name;
    state.setFilter(withQuery);
    QTest::mouseClick(dialog.clearButton(), Qt::LeftButton);
    EXPECT_EQ(state.filter(), SessionOrganizerFilter());
    EXPECT_FALSE(state.includeWorkersAndAutomation());
    EXPECT_EQ(state.search(), "typed in the sidebar");
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_EQ(dialog.activeNoteText(), "0 active");
    EXPECT_FALSE(sections->tile("rail-filter-type-worker")->isSelectedTile());
    // A second press on an already clear state must change nothing.
    QTest::mouseClick(dialog.clearButton(), Qt::LeftButton);
    EXPECT_EQ(state.filter(), SessionOrganizerFilter()) << "clearing nothing still leaves the default";

    // The keyboard list of a query, and the no-match state.
    sections->grid()->setQuery(QStringLiteral("saved"));
    ASSERT_EQ(sections->navItems(QStringLiteral("saved")).size(), 1);
    // The query matched the visible label "Saved", while the id is built from the status's other
    // name, not-live.
    EXPECT_EQ(sections->navItems(QStringLiteral("saved")).first().id, "s-not-live");
    // tile() returns null for a tile the current query leaves out, so the result needs a check
    // while a query is set.
    EXPECT_EQ(sections->tile("rail-filter-machine-server"), nullptr) << "sections without a match are left out";
    sections->grid()->setQuery(QStringLiteral("xqzzy"));
    EXPECT_TRUE(sections->grid()->isShowingNoMatches());
    // The grid's query only chooses which tiles are shown; it must not leak into the filter.
    EXPECT_EQ(state.filter(), SessionOrganizerFilter());

    // The done button and the header's close button end in the same dismiss.
    QTest::mouseClick(dialog.doneButton(), Qt::LeftButton);
    dialog.sheet()->header()->closeButton()->click();
    // One from each of the two buttons; the presses on the clear button added none.
    EXPECT_EQ(dismissed.count(), 2);
}

TEST(RailSearchDialog, SelectedCLIKeepsItsTileAndHiddenProfilesStayOut)
{
    ManualClock clock;
    RailFilterSettings state;
    HarnessCatalog catalog;
    HarnessProfile hidden;
    hidden.id = QStringLiteral("gemini");
    hidden.label = QStringLiteral("Gemini");
    hidden.hidden = true;
    catalog.harnesses = {hidden};
    HarnessCatalogStore store(catalog);
    SessionOrganizerFilter f;
    // Neither the catalogue nor the session list below names kimi. Its tile exists only because it
    // is the selected filter, so the user can still see the choice that narrows the list.
    f.cli = CLIKind(QStringLiteral("kimi"));
    state.setFilter(f);
    RailFilterSections::Options o = railTestSections(&clock);
    o.state = &state;
    o.catalog = &store;
    // Gemini has a session but its catalogue profile is hidden, so it gets no tile. Claude has no
    // profile in this catalogue and gets its tile from the session list alone.
    o.sessionCLIs = {CLIKind::gemini(), CLIKind::claude()};
    RailFilterSections sections(o);
    ASSERT_NE(sections.tile("rail-filter-cli-kimi"), nullptr);
    EXPECT_TRUE(sections.tile("rail-filter-cli-kimi")->isSelectedTile());
    EXPECT_EQ(sections.tile("rail-filter-cli-gemini"), nullptr);
    EXPECT_NE(sections.tile("rail-filter-cli-claude"), nullptr);
}

TEST(RailSortMenu, StoredValuesPicksAndTheCollapseNotification)
{
    Preferences prefs;
    NotificationHub hub;
    QStringList posted;
    hub.observe(RailFleetDisclosure::collapseNotificationName(), &hub,
                [&](const QVariant& object) { posted.append(object.toString()); });

    // The optional keeps "nothing stored" apart from a stored text.
    struct Stored {
        std::optional<QString> raw;
        const char* tooltip;
    };
    // The stored values "recent" and "custom" both read as the date mode, just like no value at
    // all.
    const Stored cases[] = {
        {std::nullopt, "Sort: Date · Last used"},
        {QStringLiteral("recent"), "Sort: Date · Last used"},
        {QStringLiteral("custom"), "Sort: Date · Last used"},
        {QStringLiteral("name"), "Sort: Name · A–Z"},
    };
    for (const Stored& c : cases) {
        if (c.raw) prefs.setValue(RailSortModes::storageKey(), *c.raw);
        else prefs.remove(RailSortModes::storageKey());
        // Built after the value is in place, so each case shows what a fresh start makes of it.
        RailSortSettings settings(&prefs, &hub);
        RailSortMenu menu(settings);
        EXPECT_EQ(menu.toolTip(), QString::fromUtf8(c.tooltip)) << c.raw.value_or("none").toStdString();
        // The spoken name is the tooltip with its first colon turned into a comma, as in "Sort,
        // Name · A–Z".
        EXPECT_EQ(menu.accessibleName(), QString::fromUtf8(c.tooltip).replace("Sort: ", "Sort, "));
        // In the first case this also shows that no default is written when nothing was stored.
        EXPECT_EQ(prefs.string(RailSortModes::storageKey()), c.raw) << "the menu never rewrites a stored value by itself";
        const QList<FilterableMenuAction> actions =
            RailSortMenu::sortActions(settings.sortMode(), settings.pinnedManual(), &settings);
        ASSERT_EQ(actions.size(), 5);
        // Row 0 is the date mode, so it is selected in every case except "name".
        EXPECT_EQ(actions[0].isSelected, c.raw != QStringLiteral("name"));
    }

    // "recent" already reads as the date mode. Picking the date row is then a pick of the current
    // mode, and the stored text must still change from "recent" to "date".
    prefs.setValue(RailSortModes::storageKey(), QStringLiteral("recent"));
    prefs.setValue(RailSortModes::pinnedManualKey(), false);
    RailSortSettings settings(&prefs, &hub);
    RailSortMenu menu(settings);
    // Drops anything recorded so far, so the counts below start at 0.
    posted.clear();
    QList<FilterableMenuAction> actions = RailSortMenu::sortActions(settings.sortMode(), settings.pinnedManual(), &settings);
    EXPECT_EQ(actions[0].accessibilityIdentifier, "rail-sort-date");
    EXPECT_EQ(actions[0].section, "Sort");
    EXPECT_EQ(actions[4].title, "Pinned: keep my order");
    EXPECT_EQ(actions[4].subtitle, "Drag pinned cards, or use Move up / Move down");
    EXPECT_FALSE(actions[4].section.has_value());
    actions[0].action(); // the current mode again
    EXPECT_EQ(prefs.string(RailSortModes::storageKey()), "date") << "a pick stores the raw value";
    EXPECT_EQ(posted, QStringList{"filterChanged"}) << "even the current mode posts";
    // The list built before the first pick is still in use: its actions work on the settings
    // object, so they do not go stale as its selection marks do.
    actions[3].action();
    EXPECT_EQ(prefs.string(RailSortModes::storageKey()), "name");
    EXPECT_EQ(menu.toolTip(), "Sort: Name · A–Z");
    EXPECT_EQ(posted.size(), 2);
    actions[4].action();
    EXPECT_TRUE(settings.pinnedManual());
    EXPECT_EQ(posted.size(), 2) << "the pinned switch posts nothing";
    EXPECT_EQ(prefs.string(RailSortModes::storageKey()), "name");
    // isSelected is fixed when the list is built, so a new list is needed to see the picks.
    actions = RailSortMenu::sortActions(settings.sortMode(), settings.pinnedManual(), &settings);
    EXPECT_TRUE(actions[4].isSelected);
    // The pinned row is a switch beside the modes and not one of them, so it can be selected
    // together with the name row.
    EXPECT_TRUE(actions[3].isSelected);

    // Through the popup: a pick closes the menu, then writes.
    ManualClock clock;
    // It shares the settings object with the menu above, so posts from both go to the same list.
    RailSortMenu live(settings, &clock);
    live.resize(40, 44);
    showActive(&live);
    QTest::mouseClick(&live, Qt::LeftButton);
    ASSERT_TRUE(live.isPresented());
    // The popup is a separate window and must be active before keys are sent to its search field.
    QApplication::setActiveWindow(live.popover());
    ASSERT_TRUE(QTest::qWaitForWindowActive(live.popover()));
    QLineEdit* field = live.menu()->list()->searchBar()->field();
    QTest::keyClicks(field, QStringLiteral("activity"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(prefs.string(RailSortModes::storageKey()), "activity");
    // The third post in all: date, name and now activity, with none from the pinned switch.
    EXPECT_EQ(posted.size(), 3);
    EXPECT_TRUE(test::waitUntil([&] { return !live.isPresented(); }));
    // Removes both keys again, so the values written here do not carry over to code that reads
    // these preferences later.
    prefs.remove(RailSortModes::storageKey());
    prefs.remove(RailSortModes::pinnedManualKey());
}
