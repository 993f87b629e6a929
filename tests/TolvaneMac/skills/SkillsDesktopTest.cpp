// Skills through the main window against the demo fleet: Settings → "Skills"
// opens the 760 x 640 sheet, a skill added from a link after its preview
// shows in the list and is chosen; in a conversation the composer's "+" →
// "Skills" opens the grouped picker and picking "write-readme" puts the
// command into the draft.
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterableRowsModel.h"
#include "TolvaneKit/components/filterable/FilterableRowsView.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/skills/SkillsStore.h"
#include "TolvaneKit/views/composer/ComposerPlusMenu.h"
#include "TolvaneKit/views/skills/SkillAddFlow.h"
#include "TolvaneKit/views/skills/SkillControls.h"
#include "TolvaneKit/views/skills/SkillDetailView.h"
#include "TolvaneKit/views/skills/SkillsListView.h"
#include "TolvaneKit/views/skills/SkillsPickerSheet.h"
#include "TolvaneKit/views/skills/SkillsSettingsView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/attachments/MacAttachmentSources.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "TolvaneMac/skills/SkillsSettingsSheet.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Drives the skills screens with synthetic clicks and keys on a real main window built over the
// demo data. The fixture installs a conversation store factory on the shared workspace registry,
// and open() then builds the context, the app and the window in that order. Both tests start with
// open() and wait on visible state before each next step, because sheets, loads and installs
// finish in later turns of the event loop. One test installs a skill from the settings sheet, the
// other picks one from the composer's menu.
const SessionConversationTarget kSkillsChat{QStringLiteral("server"), QStringLiteral("codex"), QStringLiteral("7c2e9d40-release-24")};

class SkillsDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
        // The factory has to be in place before a conversation opens, so that its store runs on
        // the test's clock.
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // The window goes first, while the app it was built on and the workspaces it may show are
        // still there.
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        // The registry is shared by the whole process, and the factory was given a pointer to this
        // fixture's clock, so it must not outlive the test.
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        AppShellTest::TearDown();
    }
    MainWindow& open()
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = test::shownMainWindow(*app);
        return *window;
    }
    // Looks through the descendants of each top-level widget and returns the first visible match,
    // or null. A null name, the default, matches every W. Hidden matches are skipped, so a null
    // result means "not on screen" and not necessarily "destroyed".
    template <class W = QWidget> W* shown(const QString& name = {})
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }

    // Null until open() runs, which the tests must therefore call first.
    std::unique_ptr<MainWindow> window;
};

TEST_F(SkillsDesktop, SettingsSkillsAddsASkillFromALink)
{
    open();
    window->openSettings();
    ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "clis", "skills"));
    QPushButton* button = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Only a visible button counts, since clicking one on a page that isn't showing would not
        // be what a user can do. The lambda leaves its find in button for the steps after the
        // wait.
        for (QPushButton* b : window->settingsWindow()->findChildren<QPushButton*>("settings-skills"))
            if (b->isVisible()) button = b;
        return button != nullptr;
    }));
    EXPECT_EQ(button->text(), "Skills");
    button->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown<SkillsSettingsView>("skills-pane") != nullptr; }));
    QWidget* sheet = shown("skills-settings-sheet");
    ASSERT_TRUE(sheet);
    EXPECT_GE(sheet->width(), SkillsSettingsSheet::width);
    EXPECT_GE(sheet->height(), SkillsSettingsSheet::height);
    SkillsSettingsView* pane = shown<SkillsSettingsView>("skills-pane");
    // The count below is read once and not polled, so the first load must be over by then.
    ASSERT_TRUE(test::waitUntil([&] { return pane->store().loadsDone() >= 1; }));
    EXPECT_TRUE(pane->isWide());
    EXPECT_EQ(pane->list()->countLabel()->text(), "4 skills");

    QTest::mouseClick(pane->addButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return pane->addFlow() && pane->addFlow()->isVisible(); }));
    SkillAddFlow* flow = pane->addFlow();
    QTest::keyClicks(flow->urlField(), "https://github.com/acme/changelog-helper");
    QTest::mouseClick(flow->checkButton(), Qt::LeftButton);
    // A mouse click on a disabled button does nothing, so the test waits for the button as well as
    // the preview.
    ASSERT_TRUE(test::waitUntil([&] { return flow->preview().has_value() && flow->installButton()->isEnabled(); }));
    EXPECT_EQ(flow->shownFiles().size(), 3);
    QTest::mouseClick(flow->installButton(), Qt::LeftButton);
    // The pane has let go of the flow here, so the local flow pointer must not be used from this
    // point on.
    ASSERT_TRUE(test::waitUntil([&] { return !pane->addFlow() && !pane->store().busyName(); }));
    // The four skills from the first load plus the new one.
    EXPECT_EQ(pane->list()->countLabel()->text(), "5 skills");
    EXPECT_GE(pane->list()->model()->rowOf("changelog-helper"), 0);
    EXPECT_EQ(pane->selectedName(), "changelog-helper");
    EXPECT_TRUE(pane->detail()->isVisible());
    sheet->findChild<QAbstractButton*>("sheet-done")->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown("skills-settings-sheet") == nullptr; }));
}

TEST_F(SkillsDesktop, ComposerPlusSkillsPicksACommandIntoTheDraft)
{
    open();
    auto* view = test::selectChatTab(*window, kSkillsChat, QStringLiteral("Cut the 2.4 release"));
    ASSERT_TRUE(view);
    auto* card = qobject_cast<MacComposerCard*>(view->dock()->composerCard());
    ASSERT_TRUE(card);
    auto* plus = card->findChild<MacAttachmentSources*>();
    ASSERT_TRUE(plus);
    // The menu's skills row is checked right after the click without a wait, so the slash catalog
    // has to be loaded beforehand.
    ASSERT_TRUE(test::waitUntil([&] { return card->controller()->slashCatalog().has_value() && plus->isEnabled(); }));
    QTest::mouseClick(plus, Qt::LeftButton);
    ASSERT_TRUE(plus->popover());
    ComposerPlusMenu* menu = plus->plusMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->skillsRow());
    QTest::mouseClick(menu->skillsRow(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return card->skillsSheet() != nullptr; }));
    auto* picker = card->skillsSheet()->findChild<SkillsPickerSheet*>();
    ASSERT_TRUE(picker);
    // Read before any search text is typed, because the search narrows the list that these two
    // groups come from.
    const auto& sections = picker->list()->displayedSections();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].title, "docs");
    EXPECT_EQ(sections[1].title, "skill");

    QTest::keyClicks(picker->list()->searchBar()->field(), "write-readme");
    // With a single item left, item 0 can only be the skill searched for; clicking earlier could
    // pick another one.
    ASSERT_TRUE(test::waitUntil([&] { return picker->list()->flatItems().size() == 1; }));
    auto* rows = picker->list()->body()->view();
    auto* model = picker->list()->body()->model();
    // An item's index is not assumed to be its model row, so rowOfItem translates it. visualRect
    // is in viewport coordinates, which is why the click goes to the viewport and not to the view.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(model->index(model->rowOfItem(0))).center());
    ASSERT_TRUE(test::waitUntil([&] { return card->skillsSheet() == nullptr; }));
    // The search text was the bare name, but the command in the draft carries its group in front.
    // Checking with contains leaves room for other text around it.
    EXPECT_TRUE(card->textView()->toPlainText().contains("docs:write-readme")) << card->textView()->toPlainText().toStdString();
}

} // namespace
} // namespace tolvane
