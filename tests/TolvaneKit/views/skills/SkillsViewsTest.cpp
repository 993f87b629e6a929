// The skills views against the stand-in server's demo skills: the pane (wide
// and narrow), the list's search, the detail's actions and the remove
// confirmation, the add flow (a failed check keeps the link; a preview lists
// the files before "Install"), the status section's fix, and the picker's
// groups, search and pick. Writes skills-pane, skills-add-flow,
// skills-status and skills-picker under TOLVANE_SCREENS_DIR.
#include "TolvaneKit/components/filterable/FilterableRowsModel.h"
#include "TolvaneKit/components/filterable/FilterableRowsView.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/stores/skills/SkillsStatusStore.h"
#include "TolvaneKit/stores/skills/SkillsStore.h"
#include "TolvaneKit/views/skills/SkillAddFlow.h"
#include "TolvaneKit/views/skills/SkillControls.h"
#include "TolvaneKit/views/skills/SkillDetailView.h"
#include "TolvaneKit/views/skills/SkillsListView.h"
#include "TolvaneKit/views/skills/SkillsPickerSheet.h"
#include "TolvaneKit/views/skills/SkillsSettingsView.h"
#include "TolvaneKit/views/skills/SkillsStatusSection.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/SkillsDemo.h"
#include "tests/TolvaneKit/views/harness/HarnessViewsSupport.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

namespace tolvane {
namespace {

// Runs the settings pane against the demo server with a hand-driven clock. A test calls open()
// once, then works through the pane; the helpers below read the pane and are valid only after that
// call.
class SkillsViewsTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        // The wrapper returns each demo handler unchanged, so the demo routes answer as they are.
        homesim::installSkillsDemo(server(), [](homesim::DemoHandler h) { return h; });
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        // The outbox is given a pointer to the clock and the path of the temporary directory, so
        // both have to outlive it.
        errors = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
        prefetch = std::make_unique<SettingsStatusPrefetch>(clock);
    }
    void TearDown() override
    {
        // The pane goes first because its services hold raw pointers to the outbox and the
        // prefetch. The base teardown runs last, once the pane and the outbox, which use clients
        // of its server, are gone.
        pane.reset();
        errors.reset();
        prefetch.reset();
        test::HomesimTest::TearDown();
    }
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Builds and shows a pane, then waits for the first load of both stores. The reference is good
    // until TearDown or another open(), which replaces the pane. Anything scripted on the server
    // for the first load must be set before this call.
    SkillsSettingsView& open(QSize size = {1000, 720})
    {
        SkillsSettingsView::Services services{client()};
        services.prefetch = prefetch.get();
        services.errors = errors.get();
        services.clock = &clock;
        services.shortNames = [] { return QHash<QString, QString>{{"server", "Server"}, {"workstation", "Workstation"}, {"studio-mac", "Studio"}}; };
        pane = std::make_unique<SkillsSettingsView>(std::move(services));
        pane->resize(size);
        pane->show();
        // A failed load counts as done too: the retry test opens against a 503 list and needs this
        // wait to end. It is an EXPECT because an ASSERT returns void and cannot be used in a
        // function with a return value.
        EXPECT_TRUE(test::waitUntil([&] { return pane->store().loadsDone() >= 1 && pane->statusStore().loadsDone() >= 1; }));
        return *pane;
    }
    // Selects a skill as a user would. The row is painted by a list view and is no widget of its
    // own, so the click goes to the viewport at a point inside the row's rectangle.
    void clickRow(const QString& name)
    {
        QListView* view = pane->list()->listView();
        const QRect r = pane->list()->rowRect(name);
        // A name that is not in the list has no rectangle to click. The ASSERT leaves only this
        // helper; the calling test goes on.
        ASSERT_FALSE(r.isEmpty()) << name.toStdString();
        // The point is near the row's left edge, not its centre, and selects the row without
        // working its switch.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(30, 12));
    }
    // True when no skill action is running and no list load is under way. Waits pair it with the
    // visible change they expect, so that the next step does not start in the middle of a reload.
    bool idle() { return !pane->store().busyName() && !pane->store().loading(); }

    // Members are destroyed in reverse order, so the directory and the clock come before the
    // objects that refer to them.
    QTemporaryDir outboxDir;
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> errors;
    std::unique_ptr<SettingsStatusPrefetch> prefetch;
    std::unique_ptr<SkillsSettingsView> pane;
};

TEST_F(SkillsViewsTest, WidePaneSelectsChecksAndUpdatesASkill)
{
    SkillsSettingsView& p = open();
    EXPECT_TRUE(p.isWide());
    EXPECT_EQ(p.list()->countLabel()->text(), "4 skills");
    // Nothing is selected at first, so a wide pane shows the placeholder where the detail will go.
    EXPECT_TRUE(p.placeholder()->isVisible());
    EXPECT_EQ(p.placeholder()->text(), "Choose a skill to see its details.");
    EXPECT_FALSE(p.detail()->isVisible());

    clickRow("release-notes");
    ASSERT_EQ(p.selectedName(), "release-notes");
    ASSERT_TRUE(p.detail()->isVisible());
    // The pane keeps one detail view and refills it, so this pointer stays good when another row
    // is clicked later in the test.
    SkillDetailView* d = p.detail();
    EXPECT_TRUE(d->action("Check for update"));
    // action() gives null for an action that is not on offer, so these lines check presence.
    // Update is absent until a check has found a newer commit.
    EXPECT_FALSE(d->action("Update"));
    EXPECT_TRUE(d->action("Turn off"));
    EXPECT_TRUE(d->action("Remove"));
    EXPECT_EQ(d->findChild<QLabel*>("skill-origin")->text(), "github:tolvane-labs/release-notes · pinned commit 3f9a2c7");
    EXPECT_EQ(d->findChild<QLabel*>("skill-size")->text(), "4 files · 22 KB");
    ASSERT_TRUE(d->findChild<QWidget*>("skill-where-server"));
    EXPECT_EQ(d->findChild<QWidget*>("skill-where-server")->findChild<SkillCapsule*>()->text(), "Out of date");
    // The reason a machine could not be read is in the tooltip of its row.
    EXPECT_EQ(d->findChild<QWidget*>("skill-where-studio-mac")->toolTip(), "The machine did not answer within 10 seconds.");

    d->action("Check for update")->click();
    // Waiting for the button alone could let the next click fall into a load that is still
    // running, so the wait also asks for idle().
    ASSERT_TRUE(test::waitUntil([&] { return d->action("Update") != nullptr && idle(); }));
    EXPECT_EQ(p.findChild<QLabel*>("skills-notice")->text(), "An update is available (9c41d07).");
    test::harnessScreen(&p, "skills-pane");
    d->action("Update")->click();
    ASSERT_TRUE(test::waitUntil([&] { return p.store().notice() == QString("Updated \"release-notes\". Syncing every machine…") && idle(); }));
    // Once the update is installed there is nothing newer left, and the action goes away again.
    EXPECT_FALSE(d->action("Update"));

    // A built-in skill has the toggle alone.
    clickRow("code-review");
    EXPECT_EQ(d->findChild<QLabel*>("skill-origin")->text(), "Built into Tolvane.");
    EXPECT_FALSE(d->action("Check for update"));
    EXPECT_FALSE(d->action("Remove"));
    d->action("Turn off")->click();
    // The same place in the detail now offers the opposite action, which shows that the new state
    // has come back to the view.
    ASSERT_TRUE(test::waitUntil([&] { return d->action("Turn on") != nullptr && idle(); }));
    EXPECT_EQ(d->findChild<QLabel*>("skill-size")->text(), "3 files · 14 KB · turned off");

    // The list's switch turns it on again.
    const QRect sw = p.list()->switchRect("code-review");
    // The switch is part of the painted row, not a child button, so it is reached through its
    // rectangle in the viewport.
    QTest::mouseClick(p.list()->listView()->viewport(), Qt::LeftButton, {}, sw.center());
    // skill() is dereferenced without a check; this relies on code-review staying in the list
    // while it is toggled.
    ASSERT_TRUE(test::waitUntil([&] { return p.store().skill("code-review")->enabled && idle(); }));
    EXPECT_EQ(p.store().notice(), "\"code-review\" turned on. Syncing every machine…");

    // The search: name and description joined, case ignored, order kept.
    p.list()->searchField()->setText("  LOG FILE");
    EXPECT_EQ(p.list()->model()->shown().size(), 1);
    p.list()->searchField()->setText("zzz");
    EXPECT_TRUE(p.list()->emptyLabel()->isVisible());
    EXPECT_EQ(p.list()->emptyLabel()->text(), "No skill matches that search.");
    // The label counts the skills that exist, not the matches, so it stays at 4 while the list is
    // empty.
    EXPECT_EQ(p.list()->countLabel()->text(), "4 skills");
    // Joining puts a space between name and description: "a" and "b c" become "a b c", which
    // contains "a b", while "ab" does not. Joined without the space, neither would match and the
    // size would be 0.
    EXPECT_EQ(SkillsListModel::filtered({Skill{"ab"}, Skill{"a", "b c"}}, "a b").size(), 1);
    EXPECT_EQ(SkillsListView::countText(1), "1 skill");
}

TEST_F(SkillsViewsTest, AddFlowChecksTheLinkBeforeInstallAndRemoveAsksFirst)
{
    SkillsSettingsView& p = open();
    p.addButton()->click();
    // addFlow() is null until the sheet is open, so the wait tests the pointer before it asks for
    // visibility.
    ASSERT_TRUE(test::waitUntil([&] { return p.addFlow() && p.addFlow()->isVisible(); }));
    // This pointer is used only up to the install: a successful install closes the flow, and
    // addFlow() is null again.
    SkillAddFlow* flow = p.addFlow();
    EXPECT_GE(flow->window()->width(), 420);
    EXPECT_GE(flow->window()->height(), 320);
    // Install stays disabled until a preview has arrived, so a link cannot be installed unchecked.
    EXPECT_FALSE(flow->installButton()->isEnabled());

    // A blank link does nothing; a refused one keeps what was typed and says why.
    flow->urlField()->setText(" \t ");
    flow->checkButton()->click();
    EXPECT_FALSE(flow->checking());
    EXPECT_TRUE(server().requestsTo("/api/home/skills/preview").isEmpty());
    flow->urlField()->setText("https://example.com/acme/thing");
    flow->checkButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !flow->checking() && idle(); }));
    // A refused check leaves no preview behind, so there is nothing to install.
    EXPECT_FALSE(flow->preview());
    EXPECT_EQ(flow->urlField()->text(), "https://example.com/acme/thing");
    EXPECT_TRUE(flow->errorLabel()->isVisible());
    EXPECT_EQ(flow->errorLabel()->text(), "Could not check that link: Only public GitHub links can be added.");

    // The spaces around the link are trimmed for the request only. The check succeeds, and the
    // field still holds exactly what was typed.
    flow->urlField()->setText("  https://github.com/acme/changelog-helper  ");
    flow->checkButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return flow->preview().has_value() && idle(); }));
    EXPECT_EQ(flow->urlField()->text(), "  https://github.com/acme/changelog-helper  ");
    EXPECT_EQ(flow->shownFiles(), (QStringList{"SKILL.md", "scripts/collect.sh", "templates/entry.md"}));
    EXPECT_EQ(flow->findChild<QLabel*>("skill-add-totals")->text(), "3 files · 19 KB");
    EXPECT_EQ(flow->findChild<QLabel*>("skill-add-warnings")->text(), "scripts/collect.sh runs shell commands");
    // Plain text keeps the label from rendering markup that a warning might contain.
    EXPECT_EQ(flow->findChild<QLabel*>("skill-add-warnings")->textFormat(), Qt::PlainText);
    // The error of the refused link is cleared by the check that succeeded.
    EXPECT_FALSE(flow->errorLabel()->isVisible());
    EXPECT_TRUE(flow->installButton()->isEnabled());
    test::harnessScreen(flow->window(), "skills-add-flow");

    flow->installButton()->click();
    // A finished install closes the flow, reloads the list and selects the new skill: 4 demo
    // skills plus this one make 5.
    ASSERT_TRUE(test::waitUntil([&] { return !p.addFlow() && idle(); }));
    EXPECT_EQ(p.selectedName(), "changelog-helper");
    EXPECT_EQ(p.list()->countLabel()->text(), "5 skills");
    EXPECT_TRUE(p.detail()->isVisible());

    // "Remove" asks first; "Keep skill" keeps it; "Remove everywhere" removes and clears the choice.
    SkillDetailView* d = p.detail();
    d->action("Remove")->click();
    ASSERT_TRUE(d->confirmingRemove());
    // Confirmation buttons are found by an object name that is built from their label.
    auto* keep = d->findChild<SkillActionButton*>(SkillActionButton::identifier("Keep skill"));
    ASSERT_TRUE(keep);
    EXPECT_EQ(d->findChild<QWidget*>("skill-remove-confirm")->findChild<QLabel*>()->text(),
              "Remove changelog-helper? A backup is kept. It will leave every CLI on Server, Mac, and Windows.");
    keep->click();
    EXPECT_FALSE(d->confirmingRemove());
    d->action("Remove")->click();
    clickRow("release-notes");
    EXPECT_FALSE(d->confirmingRemove()) << "another skill closes the confirmation";
    // Going back to the skill does not bring its confirmation back, so Remove has to be pressed
    // again below.
    clickRow("changelog-helper");
    // A removal the server refuses keeps the skill chosen and says why.
    server().script("POST", "/api/home/skills/remove", homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Busy."}}, 409));
    d->action("Remove")->click();
    d->findChild<SkillActionButton*>(SkillActionButton::identifier("Remove everywhere"))->click();
    // After the refusal the store holds the error, and the selection is kept so that the detail
    // can show it.
    ASSERT_TRUE(test::waitUntil([&] { return p.store().error().has_value() && idle(); }));
    EXPECT_EQ(p.selectedName(), "changelog-helper");
    EXPECT_EQ(d->findChild<QLabel*>("skill-detail-error")->text(), "Could not remove changelog-helper: Busy.");
    // The scripted 409 was good for one answer, so the same two presses now reach the demo's own
    // route and succeed.
    d->action("Remove")->click();
    d->findChild<SkillActionButton*>(SkillActionButton::identifier("Remove everywhere"))->click();
    // The selection is cleared only when the removal has gone through, and the placeholder takes
    // the place of the detail.
    ASSERT_TRUE(test::waitUntil([&] { return !p.selectedName() && idle(); }));
    EXPECT_FALSE(p.store().skill("changelog-helper"));
    EXPECT_TRUE(p.placeholder()->isVisible());
    EXPECT_EQ(p.store().notice(), "Removed \"changelog-helper\". A backup was kept. Syncing every machine…");
}

TEST_F(SkillsViewsTest, StatusSectionFixesTheStaleCli)
{
    SkillsSettingsView& p = open();
    SkillsStatusSection* section = p.statusSection();
    // Buttons are looked up by label and machine. The server has a stale CLI and gets both "Fix"
    // and "Fix all"; the workstation gets no "Fix".
    ASSERT_TRUE(section->button("Fix all", "server"));
    ASSERT_TRUE(section->button("Fix", "server"));
    EXPECT_FALSE(section->button("Fix", "workstation"));
    QLabel* unreachable = section->findChild<QWidget*>("skills-machine-studio-mac")->findChild<QLabel*>("skills-unreachable");
    ASSERT_TRUE(unreachable);
    EXPECT_EQ(unreachable->text(), "⚠ Unreachable: The machine did not answer within 10 seconds.");
    // Scrolls to the top left so that the saved picture starts at the beginning of the section.
    section->scroll(0, 0);
    test::harnessScreen(section, "skills-status");

    section->button("Fix", "server")->click();
    // The notice and the busy set are separate state, so the wait covers both before the buttons
    // are read.
    ASSERT_TRUE(test::waitUntil([&] { return p.statusStore().notice().has_value() && p.statusStore().busy().isEmpty(); }));
    EXPECT_EQ(p.statusStore().notice(), "Synced on Server: 1 file written, old copies backed up next to each file (.pre-sync.<time>).");
    EXPECT_FALSE(section->button("Fix", "server"));
    EXPECT_FALSE(section->button("Fix all", "server"));
    // The skill names go in brackets after "skills"; with no names the brackets are left out
    // altogether.
    EXPECT_TRUE(SkillsStatusSection::explanation({"Alpha", "Beta"}).startsWith("Whether each CLI has Tolvane's current skills (Alpha, Beta). They sync"));
    EXPECT_TRUE(SkillsStatusSection::explanation({}).startsWith("Whether each CLI has Tolvane's current skills. They sync"));
}

TEST_F(SkillsViewsTest, StatusErrorShowsAndTheLastStatusStays)
{
    SkillsSettingsView& p = open();
    // The answer is a 200 with ok set, but cells holds the number 1 where an object belongs, so it
    // fails on reading and not on status. The -1 keeps it in force for each read until
    // clearScripts(), which matters because two stores read this path.
    server().script("GET", "/api/home/skills/status",
                    homesim::SimResponse::json(QJsonObject{{"machines", QJsonArray{QJsonObject{{"machine", "m"}, {"ok", true}, {"cells", QJsonArray{1}}}}}}), -1);
    p.statusSection()->button("Check skills")->click();
    ASSERT_TRUE(test::waitUntil([&] { return p.statusStore().error().has_value() && !p.statusStore().loading(); }));
    EXPECT_EQ(p.statusSection()->findChild<QLabel*>("skills-status-error")->text(), "⚠ Unexpected answer from /api/home/skills/status.");
    EXPECT_TRUE(p.statusSection()->button("Fix", "server")) << "the last status it showed stays";
    // The skills store's own read of the status failed too: the detail says so in place of the rows.
    test::runTask(p.store().load());
    clickRow("release-notes");
    QLabel* whereError = p.detail()->findChild<QLabel*>("skill-where-error");
    ASSERT_TRUE(whereError);
    EXPECT_EQ(whereError->text(), "Machine status is not available: Unexpected answer from /api/home/skills/status.");
    server().clearScripts();
}

TEST_F(SkillsViewsTest, ThePaneRetriesWhileShownAndStopsWhenHidden)
{
    // Scripted before open() so that the very first list load fails.
    server().script("GET", "/api/home/skills/list", homesim::SimResponse::empty(503), -1);
    SkillsSettingsView& p = open();
    EXPECT_EQ(p.findChild<QLabel*>("skills-error")->text(), "Could not load skills: Tolvane is not answering. Your last view is kept.");
    EXPECT_TRUE(p.list()->emptyLabel()->isVisible());
    EXPECT_EQ(p.list()->emptyLabel()->text(), "No skills yet.");
    // The retry must already be asleep on the manual clock. Time moved earlier would not count
    // towards a sleep that starts later.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
    // The failing answer is removed before the clock moves, so the retry that wakes gets the
    // demo's list.
    server().clearScripts();
    clock.advance(SkillsStore::retryMs);
    ASSERT_TRUE(test::waitUntil([&] { return p.store().skills().size() == 4 && !p.store().retrying(); }));
    EXPECT_FALSE(p.findChild<QLabel*>("skills-error")->isVisible());

    server().script("GET", "/api/home/skills/list", homesim::SimResponse::empty(503), -1);
    test::runTask(p.store().load());
    p.hide();
    p.show();
    // The pane has to be retrying again, with its sleep registered, before the reads are counted.
    ASSERT_TRUE(test::waitUntil([&] { return p.store().retrying() && clock.pendingSleepers() > 0; }));
    // Counted while the retry sleeps, so a higher number later could only come from a retry that
    // outlived hide().
    const qsizetype reads = server().requestsTo("/api/home/skills/list").size();
    p.hide();
    EXPECT_FALSE(p.store().retrying());
    // Five intervals pass at once, and the events are then processed, so a retry that was still
    // alive would have its chance to send.
    clock.advance(5 * SkillsStore::retryMs);
    QApplication::processEvents();
    EXPECT_EQ(server().requestsTo("/api/home/skills/list").size(), reads);
    EXPECT_EQ(p.list()->countLabel()->text(), "4 skills") << "the last list stays";
    server().clearScripts();
}

TEST_F(SkillsViewsTest, NarrowPanePushesTheDetail)
{
    // At 520 pixels there is no room for list and detail side by side, so only one of them is
    // shown at a time.
    SkillsSettingsView& p = open({520, 700});
    EXPECT_FALSE(p.isWide());
    EXPECT_FALSE(p.detail()->isVisible());
    clickRow("write-tests");
    EXPECT_TRUE(p.detail()->isVisible());
    EXPECT_FALSE(p.list()->isVisible());
    // In the narrow arrangement, going back means clearing the selection, which brings the list
    // back.
    p.findChild<QToolButton*>("skills-back")->click();
    EXPECT_FALSE(p.selectedName());
    EXPECT_TRUE(p.list()->isVisible());
}

// One command has no prefix and two share "docs:", so the sheet has to form two groups. The docs
// commands are given out of alphabetical order to make the sorting visible.
QList<CLICommand> skillsViewsPickerCommands()
{
    return {CLICommand{"/summarize-logs", QString("Summarise a log file"), QString("skill"), false},
            CLICommand{"docs:write-readme", QString("Write a README for this project"), QString("skill"), false},
            CLICommand{"docs:summarise", QString("Summarise the docs folder"), QString("skill"), false}};
}

TEST(SkillsPicker, GroupsSearchesAndPicks)
{
    SkillsPickerSheet sheet(skillsViewsPickerCommands(), false);
    QSignalSpy inserted(&sheet, &SkillsPickerSheet::inserted);
    QSignalSpy closed(&sheet, &SkillsPickerSheet::closed);
    sheet.resize(420, 460);
    sheet.show();
    QApplication::processEvents();
    EXPECT_GE(sheet.minimumWidth(), 420);
    EXPECT_GE(sheet.minimumHeight(), 460);
    // This is a reference into the list, so it is read only before the query changes.
    const auto& sections = sheet.list()->displayedSections();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].title, "docs");
    EXPECT_EQ(sections[0].items.size(), 2);
    // Given second, shown first: items are sorted by name within their group, and "docs:summarise"
    // comes before "docs:write-readme".
    EXPECT_EQ(sections[0].items[0].command.name, "docs:summarise");
    // A command without a prefix is grouped under its kind, here "skill".
    EXPECT_EQ(sections[1].title, "skill");
    EXPECT_EQ(sheet.list()->searchBar()->field()->placeholderText(), "Search skills");
    test::harnessScreen(&sheet, "skills-picker");

    // The search reaches the description too.
    sheet.list()->setQuery("README");
    QApplication::processEvents();
    ASSERT_EQ(sheet.list()->flatItems().size(), 1);
    EXPECT_EQ(sheet.list()->flatItems()[0].command.name, "docs:write-readme");
    sheet.list()->setQuery("nothing like it");
    QApplication::processEvents();
    EXPECT_TRUE(sheet.list()->isShowingEmptyState());
    // The click below counts on the full list, so the query is cleared and the events processed
    // first.
    sheet.list()->setQuery("");
    QApplication::processEvents();

    // A click on a row hands the command back, then asks to close.
    auto* view = sheet.list()->body()->view();
    auto* model = sheet.list()->body()->model();
    // Item 1 counts commands across the groups from 0, which makes it "docs:write-readme".
    // rowOfItem() turns that into a row of the model.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(model->rowOfItem(1))).center());
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].value<CLICommand>().name, "docs:write-readme");
    EXPECT_EQ(closed.count(), 1);
    sheet.doneButton()->click();
    // One closed signal came from the pick and one from Done, while inserted stays at 1.
    EXPECT_EQ(closed.count(), 2);
    EXPECT_EQ(inserted.count(), 1) << "Done inserts nothing";

    // An empty sheet shows its empty state both while commands are loading and when there are
    // none.
    SkillsPickerSheet loading({}, true);
    EXPECT_TRUE(loading.list()->isShowingEmptyState());
    SkillsPickerSheet none({}, false);
    none.show();
    QApplication::processEvents();
    EXPECT_TRUE(none.list()->isShowingEmptyState());
}

} // namespace
} // namespace tolvane
