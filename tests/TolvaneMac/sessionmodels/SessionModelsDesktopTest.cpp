// The session model feature driven through the main window against the
// stand-in server's demo fleet: the information sheet's picker (mouse, arrows
// and Return, star, effort), the new-session stand-in's choosers and the
// OpenCode controls from the header menu.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"
#include "TolvaneKit/views/header/SessionTitleSheet.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogControl.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogListView.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogRows.h"
#include "TolvaneKit/views/sessionmodels/NewSessionEffortRow.h"
#include "TolvaneKit/views/sessionmodels/OpenCodeControlsSheet.h"
#include "TolvaneKit/views/sessionmodels/SessionModelEffortRow.h"
#include "TolvaneKit/views/sessionmodels/SessionModelListModel.h"
#include "TolvaneKit/views/sessionmodels/SessionModelListView.h"
#include "TolvaneKit/views/sessionmodels/SessionModelPickerSheet.h"
#include "TolvaneKit/views/sessionmodels/SessionModelRowDelegate.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/fleet/FleetSheetController.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/sessionmodels/SessionModelsController.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

class SessionModelsDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        test::AppShellTest::SetUp();
        Preferences().remove(SessionModelPickerSheet::favoritesExpandedKey);
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        test::AppShellTest::TearDown();
    }
    MainWindowContent& open()
    {
        makeContext();
        storeDemoSession(true);
        makeApp();
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 860);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        return *window->content();
    }
    SessionHeaderBar* conversation(const QString& machine, const QString& cli, const QString& id, const QString& title)
    {
        const SelectedTerminal tab = SelectedTerminal::conversation(SessionAccessTarget{MachineID(machine), CLIKind(cli), id, title});
        window->content()->state().setSelected(tab);
        QWidget* surface = window->content()->detail()->surface(tab);
        return surface ? surface->findChild<SessionHeaderBar*>() : nullptr;
    }
    QRect rowRect(SessionModelListView* list, const QString& id)
    {
        const int row = list->listModel()->rowOf(id);
        return row < 0 ? QRect() : list->visualRect(list->listModel()->index(row));
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

// The information sheet lists the demo session's models; a click, and arrows
// plus Return, switch the model; the star and an effort level change through
// the same store, whose label the header publishes.
TEST_F(SessionModelsDesktop, InformationSheetPicksStarsAndSetsEffort)
{
    open();
    SessionHeaderBar* header = conversation("server", "claude", "s-api-rate", "Add rate limits to the public API");
    ASSERT_TRUE(header);
    SessionModelStore* store = header->modelStore();
    ASSERT_TRUE(test::waitUntil([&] { return header->modelLabel() == QStringLiteral("Claude Sonnet 4.5"); }));
    QTest::mouseClick(header->shell()->titleButton(), Qt::LeftButton);
    SessionModelPickerSheet* picker = header->titleSheet()->modelPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(test::waitUntil([&] { return picker->isVisible() && store->catalog() && !store->isBusy(); }));
    EXPECT_TRUE(header->titleSheet()->sectionTitles().contains("Model"));
    SessionModelListView* list = picker->list();

    // Mouse: open the Anthropic group, click Haiku (confirmed at once).
    int groupRow = -1;
    for (int i = 0; i < list->listModel()->rowCount(); ++i)
        if (list->listModel()->rows().at(i).key == QLatin1String("anthropic")) groupRow = i;
    ASSERT_GE(groupRow, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->listModel()->index(groupRow)).center());
    ASSERT_TRUE(picker->expanded().contains("anthropic"));
    const QRect haiku = rowRect(list, "claude-haiku-4-5");
    ASSERT_TRUE(haiku.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(haiku.left() + 40, haiku.center().y()));
    auto* status = picker->findChild<QLabel*>("session-model-status");
    ASSERT_TRUE(test::waitUntil([&] { return status->text() == QStringLiteral("Now on Claude Haiku 4.5"); }));
    ASSERT_TRUE(test::waitUntil([&] { return header->modelLabel() == QStringLiteral("Claude Haiku 4.5"); }));
    EXPECT_TRUE(picker->isVisible()) << "embedded mode stays open";

    // Keyboard: type, then Return picks the first match; the job is queued, then confirmed.
    picker->searchBar()->field()->setFocus();
    QTest::keyClicks(picker->searchBar()->field(), "opus 4");
    ASSERT_EQ(picker->highlightedID(), "claude-opus-4-1");
    QTest::keyClick(picker->searchBar()->field(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return status->text() == QStringLiteral("Will switch when this turn ends"); }));
    // The window's other timers sleep on the same clock: move it a second at a time.
    const auto tickUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 10 && !done(); ++i) {
            clock.advance(1000);
            test::waitUntil(done, std::chrono::milliseconds(500));
        }
        return done();
    };
    ASSERT_TRUE(tickUntil([&] { return status->text() == QStringLiteral("Now on Claude Opus 4.1"); }));
    EXPECT_EQ(server().hitCount("/api/home/session-models/status"), 2);

    // Star: Sonnet is a favourite; its star takes it off, and the list follows the server's answer.
    picker->setQuery(QString());
    const QRect sonnet = rowRect(list, "claude-sonnet-4-5");
    ASSERT_TRUE(sonnet.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowDelegate()->starRect(sonnet).center());
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/session-models/favorite") == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return !store->favorites().contains("claude-sonnet-4-5"); }));

    // Effort: High, then the job confirms on the next poll.
    QPushButton* high = picker->effortRow()->findChild<QPushButton*>("session-effort-high");
    ASSERT_TRUE(high);
    QTest::mouseClick(high, Qt::LeftButton);
    auto* effortStatus = picker->effortRow()->findChild<QLabel*>("session-effort-status");
    ASSERT_TRUE(test::waitUntil([&] { return effortStatus->text() == QStringLiteral("Setting effort\u2026"); }));
    ASSERT_TRUE(tickUntil([&] { return effortStatus->text() == QStringLiteral("Effort is now High"); }));
    EXPECT_TRUE(high->isChecked());
}

// The Fleet menu's "New session" stand-in: the model chooser loads the CLI's
// hosted catalogue, a pick reloads the effort levels for that model, and a
// CLI change clears the model.
TEST_F(SessionModelsDesktop, NewSessionChoosers)
{
    MainWindowContent& content = open();
    app->ops().set(FleetOps::Flag::newSession, true);
    SheetWindow* sheet = content.controller<FleetSheetController>()->sheet(FleetOps::Flag::newSession);
    ASSERT_TRUE(sheet);
    // The new session sheet's model and effort choosers, on the home server.
    auto* serverTile = sheet->findChild<QAbstractButton*>("mac-new-machine-server");
    ASSERT_TRUE(serverTile);
    serverTile->click();
    auto* control = sheet->findChild<ModelCatalogControl*>();
    auto* effort = sheet->findChild<NewSessionEffortRow*>();
    ASSERT_TRUE(control && effort);
    ASSERT_TRUE(test::waitUntil([&] { return control->catalog().has_value() && !effort->options().isEmpty(); }));
    EXPECT_EQ(control->collapsedLine()->text().section("   ", 0, 0),
              QStringLiteral("Default: Claude Sonnet 4.5 \u00B7 anthropic/claude-sonnet-4.5"));
    EXPECT_EQ(effort->options(), (QStringList{"low", "medium", "high", "max"}));
    EXPECT_EQ(effort->defaultCaption(), "CLI default (Medium)");
    QTest::mouseClick(effort->findChild<QPushButton*>("new-session-effort-max"), Qt::LeftButton);
    EXPECT_EQ(effort->selection(), "max");

    // Codex: the model list changes and the selection is cleared.
    control->setSelection(QString("anthropic/claude-opus-4.1"));
    auto* codex = sheet->findChild<QAbstractButton*>("mac-new-cli-codex");
    ASSERT_TRUE(codex);
    codex->click();
    EXPECT_FALSE(control->selection());
    ASSERT_TRUE(test::waitUntil([&] { return control->catalog() && control->catalog()->defaultModel == QStringLiteral("openai/gpt-5"); }));
    ASSERT_TRUE(test::waitUntil([&] { return effort->options() == QStringList({"low", "medium", "high"}); }));
    EXPECT_FALSE(effort->selection()) << "max is not offered by codex";

    // Pick GPT-5 mini in the chooser sheet: its effort levels load.
    QTest::mouseClick(control->collapsedLine(), Qt::LeftButton);
    ASSERT_TRUE(control->chooser());
    auto* list = control->chooser()->findChild<ModelCatalogListView*>();
    const int row = list->rows()->rowOf("model-openai/gpt-5-mini");
    ASSERT_GE(row, 0);
    const QRect rect = list->visualRect(list->rows()->index(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(control->selection(), "openai/gpt-5-mini");
    ASSERT_TRUE(test::waitUntil([&] { return !control->chooser(); }));
    const int before = server().hitCount("/api/home/session-models/effort-options");
    EXPECT_GE(before, 2);
    // The pick asks for the model's levels on its own: wait for that request
    // rather than read the newest one the moment the chooser closes.
    EXPECT_TRUE(test::waitUntil([&] {
        return server().requestsTo("/api/home/session-models/effort-options").last().rawPathAndQuery.endsWith(
            "&model=openai%2Fgpt-5-mini");
    }));
}

// The header menu of the server's OpenCode conversation opens its controls: a
// rename becomes the session's title, a command run shows its status.
TEST_F(SessionModelsDesktop, OpenCodeControlsFromTheHeaderMenu)
{
    MainWindowContent& content = open();
    const QString id = QStringLiteral("ses_plugin_registry");
    SessionHeaderBar* header = conversation("server", "opencode", id, "Plan the plugin registry");
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->menuContext().isOpenCode);
    SessionHeaderBar* other = conversation("server", "claude", "s-api-rate", "Add rate limits to the public API");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->menuContext().isOpenCode);
    header = conversation("server", "opencode", id, "Plan the plugin registry");
    header->run(SessionActionID::Case::openCodeControls);
    SheetWindow* sheet = content.controller<SessionModelsController>()->openCodeSheet();
    ASSERT_TRUE(sheet);
    EXPECT_GE(sheet->frame()->minimumWidth(), 520);
    EXPECT_GE(sheet->frame()->minimumHeight(), 620);
    auto* controls = sheet->findChild<OpenCodeControlsSheet*>();
    ASSERT_TRUE(controls);
    ASSERT_TRUE(test::waitUntil([&] { return controls->status() == QStringLiteral("Controls loaded from the OpenCode owner."); }));
    EXPECT_EQ(controls->command(), "review");

    controls->titleField()->setText("Plugin registry plan");
    QTest::mouseClick(controls->renameButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return controls->status() == QStringLiteral("Renamed in OpenCode."); }));
    EXPECT_EQ(header->title(), "Plugin registry plan");
    EXPECT_EQ(app->context().sessionTitles().title(SessionAccessTarget{MachineID::server(), CLIKind("opencode"), id, {}}.id()),
              "Plugin registry plan");

    controls->argumentsField()->setPlainText("the new loader");
    QTest::mouseClick(controls->runButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return controls->status() == QStringLiteral("OpenCode accepted /review."); }));
    EXPECT_EQ(server().requestsTo("/api/home/opencode/sessions/" + id + "/commands").last().json().toObject(),
              (QJsonObject{{"command", "review"}, {"arguments", "the new loader"}}));
}
