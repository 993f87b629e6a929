/*
 * Checks the model picker sheet, its effort row, the model chip and the chip wrap layout without a
 * server. Picks, stars and effort presses go from the widgets into a SessionModelStore, whose
 * loaders work on a shared CannedModels object, and the views then show the state the store
 * reports. Tests read canned for what was requested. After editing the canned catalogue they run
 * store->load() so that the views see it, and they advance the manual clock to cross time limits.
 */
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/views/sessionmodels/ModelChipFlow.h"
#include "TolvaneKit/views/sessionmodels/SessionModelChipButton.h"
#include "TolvaneKit/views/sessionmodels/SessionModelEffortRow.h"
#include "TolvaneKit/views/sessionmodels/SessionModelListModel.h"
#include "TolvaneKit/views/sessionmodels/SessionModelListView.h"
#include "TolvaneKit/views/sessionmodels/SessionModelPickerSheet.h"
#include "TolvaneKit/views/sessionmodels/SessionModelRowDelegate.h"
#include "tests/TolvaneKit/views/sessionmodels/SessionModelsViewSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

class SessionModelPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The open or closed state of Favorites is kept in Preferences, beyond the life of a
        // picker, so a value left by an earlier run would change which rows exist.
        Preferences().remove(SessionModelPickerSheet::favoritesExpandedKey);
        canned = std::make_shared<test::CannedModels>();
        canned->catalog = test::cannedCatalog();
        store = std::make_unique<SessionModelStore>(test::cannedLoaders(canned), &clock);
    }
    // Returns a picker that is active and loaded. An embedded one stays up after a pick, while the
    // sheet form asks to be dismissed.
    std::unique_ptr<SessionModelPickerSheet> picker(bool embedded, bool openTerminal = false)
    {
        SessionModelPickerSheet::Options options;
        options.hasOpenTerminal = openTerminal;
        auto p = std::make_unique<SessionModelPickerSheet>(*store, test::kCannedTarget, embedded, options);
        p->resize(420, 700);
        p->show();
        p->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(p.get()));
        // Both conditions matter when a second picker opens on the same store: the catalogue is
        // then already there, and isBusy() tells whether work is still running.
        test::waitUntil([&] { return store->catalog().has_value() && !store->isBusy(); });
        return p;
    }
    void type(SessionModelPickerSheet& p, const QString& text)
    {
        p.searchBar()->field()->setFocus();
        QTest::keyClicks(p.searchBar()->field(), text);
    }
    void key(SessionModelPickerSheet& p, Qt::Key k) { QTest::keyClick(p.searchBar()->field(), k); }

    ManualClock clock;
    std::shared_ptr<test::CannedModels> canned;
    std::unique_ptr<SessionModelStore> store;
};

} // namespace

// Return picks the highlighted (first) match; a second Return inside 0.05 s
// on the clock is ignored, one after it picks again.
TEST_F(SessionModelPickerTest, ReturnPicksOnceWithinTheWindow)
{
    auto p = picker(true);
    type(*p, "gpt");
    ASSERT_EQ(p->visibleModels().size(), 2);
    EXPECT_EQ(p->highlightedID(), "gpt-5");
    // Taking this pick as time 0, the Returns at 20 and 40 ms are ignored and the one at 60 ms
    // works. The window counts from the accepted pick: if ignored presses restarted it, 60 would
    // be just 20 ms after the last one and still blocked.
    key(*p, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return canned->applied.size() == 1; }));
    EXPECT_EQ(canned->applied, QStringList{"gpt-5"});
    clock.advance(20);
    key(*p, Qt::Key_Return);
    clock.advance(20);
    EXPECT_TRUE(p->triggerSingleReturn(true).isIgnore());
    QCoreApplication::processEvents();
    EXPECT_EQ(canned->applied.size(), 1);
    clock.advance(20);
    // The confirmed model is now also listed under Recent: walk down to the other match.
    for (int i = 0; i < 4 && p->highlightedID() != QStringLiteral("gpt-5-mini"); ++i) key(*p, Qt::Key_Down);
    ASSERT_EQ(p->highlightedID(), "gpt-5-mini");
    key(*p, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return canned->applied.size() == 2; }));
    EXPECT_EQ(canned->applied.last(), "gpt-5-mini");
    EXPECT_TRUE(p->isVisible());
}

// When Return does nothing.
TEST_F(SessionModelPickerTest, ReturnRefusals)
{
    auto p = picker(true);
    // Cases run in order on one picker and inherit the query and store state left by the one
    // before. The focused value is passed to triggerSingleReturn().
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool focused;
    } cases[] = {
        {"blank query, no arrow", [] {}, true},
        {"spaces only", [&] { p->setQuery("   "); }, true},
        {"no focus", [&] { p->setQuery("opus"); }, false},
        {"switching", [&] { p->setQuery("opus"); store->setState(SessionModelStore::State::switching("x")); }, true},
        {"cannot switch", [&] {
             // Clears the switching state left by the case before, so that the refusal comes from
             // switchable being false.
             store->setState(SessionModelStore::State::idle());
             canned->catalog.switchable = false;
             test::runTask(store->load(test::kCannedTarget));
             p->setQuery("opus");
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_TRUE(p->triggerSingleReturn(c.focused).isIgnore());
        // Longer than the 0.05 s repeat window, so no case is refused merely for following another
        // too closely.
        clock.advance(100);
    }
    EXPECT_TRUE(canned->applied.isEmpty());
}

// Sheet mode asks to close before the switch starts; a press on a row does the same.
TEST_F(SessionModelPickerTest, SheetModeClosesOnAPick)
{
    auto p = picker(false);
    EXPECT_TRUE(p->expanded().contains("anthropic"));
    // -1 means no dismissal yet. The handler stores how many switches had been requested when the
    // signal fired, so 0 proves that closing came first, while 1 would mean the switch did.
    qsizetype appliedAtDismiss = -1;
    QObject::connect(p.get(), &SessionModelPickerSheet::dismissRequested, [&] { appliedAtDismiss = canned->applied.size(); });
    const int row = p->list()->listModel()->rowOf("haiku");
    ASSERT_GE(row, 0);
    const QRect rect = p->list()->visualRect(p->list()->listModel()->index(row));
    QTest::mouseClick(p->list()->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(60, 0));
    ASSERT_TRUE(test::waitUntil([&] { return canned->applied.size() == 1; }));
    EXPECT_EQ(appliedAtDismiss, 0);
    EXPECT_EQ(canned->applied.first(), "haiku");
    // The star changes favourites without closing or switching.
    appliedAtDismiss = -1;
    // Looked up again because a confirmed model is also listed under Recent, which can shift the
    // rows.
    const QRect now = p->list()->visualRect(p->list()->listModel()->index(p->list()->listModel()->rowOf("haiku")));
    QTest::mouseClick(p->list()->viewport(), Qt::LeftButton, {}, p->list()->rowDelegate()->starRect(now).center());
    ASSERT_TRUE(test::waitUntil([&] { return canned->starred.size() == 1; }));
    EXPECT_EQ(appliedAtDismiss, -1);
    EXPECT_TRUE(store->favorites().contains("haiku"));
}

// The embedded picker: Selected row, the persisted Favorites section,
// sections opened by their headers, the footer's status and recovery.
TEST_F(SessionModelPickerTest, EmbeddedSectionsAndFooter)
{
    auto p = picker(true, true);
    SessionModelListModel* model = p->list()->listModel();
    ASSERT_GE(model->rowCount(), 2);
    EXPECT_EQ(model->rows().at(0).title, "Selected");
    EXPECT_TRUE(model->rows().at(1).current);
    // Row 0 is the Selected title and row 1 the current model, which puts the Favorites header at
    // 2.
    const int favorites = 2;
    EXPECT_EQ(model->rows().at(favorites).kind, SessionModelListModel::Row::Kind::favoritesHeader);
    p->list()->pressRow(favorites);
    EXPECT_FALSE(SessionModelPickerSheet::favoritesExpanded());
    EXPECT_EQ(model->rowOf("opus"), -1);
    p->list()->pressRow(favorites);
    EXPECT_TRUE(SessionModelPickerSheet::favoritesExpanded());

    // A closed section contributes just its header, so the last row is the openai header; opening
    // it adds gpt-5 to the list.
    const int openai = int(model->rows().size()) - 1;
    EXPECT_EQ(model->rows().at(openai).key, "openai");
    p->list()->pressRow(openai);
    EXPECT_TRUE(p->expanded().contains("openai"));
    EXPECT_GE(model->rowOf("gpt-5"), 0);

    // Puts the store straight into a failed switch. The footer turns the id opus into its display
    // name and appends the reason, and Try again applies that id although this test never picked
    // it.
    store->setState(SessionModelStore::State::switchFailed("opus", QString("No luck.")));
    auto* status = p->findChild<QLabel*>("session-model-status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Could not switch to Claude Opus 4.1 \u2014 still on the current model. No luck."));
    auto* tryAgain = p->findChild<QPushButton*>("session-model-try-again");
    auto* terminal = p->findChild<QPushButton*>("session-model-open-terminal");
    ASSERT_TRUE(tryAgain && terminal);
    EXPECT_TRUE(tryAgain->isVisible() && terminal->isVisible());
    tryAgain->click();
    ASSERT_TRUE(test::waitUntil([&] { return canned->applied == QStringList{"opus"}; }));

    // Leaving the picker forgets the query and the open sections.
    p->setQuery("gpt");
    p->hide();
    EXPECT_TRUE(p->query().isEmpty());
    EXPECT_TRUE(p->expanded().isEmpty());
}

// The effort row: known levels only, in order; the level in force selected;
// disabled while applying; "Try again" (and "Open terminal" when offered) after a failure.
TEST_F(SessionModelPickerTest, EffortRows)
{
    auto p = picker(false);
    SessionModelEffortRow* row = p->effortRow();
    QStringList labels;
    for (QPushButton* b : row->levelButtons()) labels.append(b->text());
    EXPECT_EQ(labels, (QStringList{"Low", "Medium", "High"}));
    EXPECT_TRUE(row->levelButtons().at(1)->isChecked());
    row->levelButtons().at(2)->click();
    ASSERT_TRUE(test::waitUntil([&] { return canned->efforts == QStringList{"high"}; }));
    auto* chooser = row->findChild<QWidget*>("session-effort-picker");
    // The wait above ends when the request is recorded, not when it is answered, so the row is
    // still applying here.
    EXPECT_FALSE(chooser->isEnabled());
    EXPECT_EQ(row->findChild<QLabel*>("session-effort-status")->text(), QStringLiteral("Setting effort\u2026"));
    // The selection follows the catalogue, not the press.
    EXPECT_TRUE(row->levelButtons().at(1)->isChecked());

    // max and off are both known levels and give two buttons. turbo is unknown and gives none, so
    // the reason is shown alone. With no levels and no reason text the row shows neither.
    const struct {
        QStringList options;
        std::optional<QString> reason;
        int buttons;
        bool reasonShown;
    } cases[] = {
        {{"max", "off"}, std::nullopt, 2, false},
        {{"turbo"}, QString("Set in the CLI."), 0, true},
        {{}, QString(), 0, false},
    };
    for (const auto& c : cases) {
        canned->catalog.effortOptions = c.options;
        canned->catalog.effortReason = c.reason;
        test::runTask(store->load(test::kCannedTarget));
        EXPECT_EQ(row->levelButtons().size(), c.buttons);
        EXPECT_EQ(row->findChild<QLabel*>("session-effort-reason")->isVisible(), c.reasonShown);
    }
}

// A refused effort change names the level that failed and the one still in force. Try again is
// offered both times, Open terminal only when the picker was opened with that option.
TEST_F(SessionModelPickerTest, EffortFailureOffersRecovery)
{
    canned->effortRefusal = QString("Effort is locked.");
    for (bool terminal : {false, true}) {
        SCOPED_TRACE(terminal);
        canned->efforts.clear();
        auto p = picker(true, terminal);
        SessionModelEffortRow* row = p->effortRow();
        ASSERT_EQ(row->levelButtons().size(), 3);
        auto* tryAgain = row->findChild<QPushButton*>("session-effort-try-again");
        auto* open = row->findChild<QPushButton*>("session-effort-open-terminal");
        EXPECT_FALSE(tryAgain->isVisible());
        row->levelButtons().first()->click();
        ASSERT_TRUE(test::waitUntil([&] { return store->effortState().is(SessionModelStore::EffortState::Case::failed); }));
        EXPECT_EQ(row->findChild<QLabel*>("session-effort-status")->text(),
                  QStringLiteral("Could not set effort to Low \u2014 still Medium. Effort is locked."));
        EXPECT_TRUE(tryAgain->isVisible());
        EXPECT_EQ(open->isVisible(), terminal);
        tryAgain->click();
        ASSERT_TRUE(test::waitUntil([&] { return canned->efforts.size() == 2; }));
        EXPECT_EQ(canned->efforts, (QStringList{"low", "low"}));
        p.reset();
        // The failed effort state lives in the store and outlasts the sheet. The second pass
        // expects Try again to start hidden, so the store is reloaded in between.
        test::runTask(store->load(test::kCannedTarget));
    }
}

// Follows one chip from before any load through reloads, a confirmed switch and an error. The
// label includes the effort when it is High but leaves it out when it is Medium.
TEST_F(SessionModelPickerTest, ChipLabelsAndConfirmedClear)
{
    SessionModelChipButton chip(*store, test::kCannedTarget);
    EXPECT_EQ(chip.button()->text(), QStringLiteral("Model \u00B7 Choose"));
    EXPECT_EQ(chip.accessibilityLabel(), "Model, not chosen. Change model");
    // Nothing here calls load() first: showing the chip is what makes the store fetch its
    // catalogue.
    chip.show();
    ASSERT_TRUE(test::waitUntil([&] { return store->catalog().has_value(); }));
    EXPECT_EQ(chip.button()->text(), QStringLiteral("Model \u00B7 Claude Sonnet 4.5"));
    canned->catalog.effort = QString("high");
    test::runTask(store->load(test::kCannedTarget));
    EXPECT_EQ(chip.chipLabel(), QStringLiteral("Claude Sonnet 4.5 \u00B7 High"));
    EXPECT_EQ(chip.accessibilityLabel(), "Model, Claude Sonnet 4.5, effort High. Change model");
    canned->catalog.effort = QString("medium");
    test::runTask(store->load(test::kCannedTarget));
    EXPECT_EQ(chip.chipLabel(), "Claude Sonnet 4.5");

    test::runTask(store->apply("haiku"));
    EXPECT_EQ(chip.statusLabel()->text(), "Now on Claude Haiku 4.5");
    // The confirmation lasts 6000 ms: at 5999 it still stands, and the next millisecond returns
    // the store to idle, which also hides the chip's status text.
    clock.advance(5999);
    EXPECT_TRUE(store->state().is(SessionModelStore::State::Case::confirmed));
    clock.advance(1);
    EXPECT_EQ(store->state(), SessionModelStore::State::idle());
    EXPECT_FALSE(chip.statusLabel()->isVisible());

    store->setState(SessionModelStore::State::error("Server unreachable."));
    EXPECT_EQ(chip.accessibilityLabel(), "Model, could not load. Change model");
    EXPECT_EQ(chip.statusLabel()->text(), "Server unreachable.");
    // The icon form shows an error as a dot and has no status label, so statusLabel() is null and
    // must be checked before use.
    SessionModelChipButton icon(*store, test::kCannedTarget, true);
    EXPECT_TRUE(icon.errorDotShown());
    EXPECT_EQ(icon.statusLabel(), nullptr);
}

TEST(ModelChipFlowLayout, WrapsBetweenLinesAndNeverSplitsTheFirstItem)
{
    // With a gap of 5, the second item starts at 40 + 5 = 45 and ends at 85. A third of width 30
    // would end at 120, past 100, so it drops to y = 12 + 5 = 17 and the total height is 17 + 8 =
    // 25. An item of 150 is wider than the line but keeps the first place, and the next one moves
    // down to 10 + 5 = 15.
    const struct {
        QList<QSize> items;
        int width;
        QList<QPoint> positions;
        int height;
    } cases[] = {
        {{}, 100, {}, 0},
        {{{40, 10}, {40, 12}}, 100, {{0, 0}, {45, 0}}, 12},
        {{{40, 10}, {40, 12}, {30, 8}}, 100, {{0, 0}, {45, 0}, {0, 17}}, 25},
        {{{150, 10}, {20, 10}}, 100, {{0, 0}, {0, 15}}, 25},
    };
    for (const auto& c : cases) {
        const ModelChipFlow::Arrangement a = ModelChipFlow::arrange(c.items, c.width, 5);
        EXPECT_EQ(a.positions, c.positions);
        EXPECT_EQ(a.height, c.height);
    }
    // Without a width to fit, measure() reports 480 even for a single item 40 wide; the height
    // still comes from the item.
    EXPECT_EQ(ModelChipFlow::measure({{40, 10}}, std::nullopt, 5), QSize(480, 10));
}
