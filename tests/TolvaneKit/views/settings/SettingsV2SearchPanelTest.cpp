// The settings search panel over the built-in catalog: the summary and the
// empty line, grouped rows with their identifiers and places, wrapping
// arrows, Return and clicks choosing, Escape clearing (then passed on), the
// catalog notice, and the first occurrence of the query marked.
#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/stores/settings/SettingsV2CatalogStore.h"
#include "TolvaneKit/views/settings/SettingsV2SearchDelegate.h"
#include "TolvaneKit/views/settings/SettingsV2SearchModel.h"
#include "TolvaneKit/views/settings/SettingsV2SearchPanel.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

using namespace tolvane;

namespace {

// Each test builds its own store and shown panel, so no query or selection carries over from one
// test to the next.
struct SearchPanelFixture {
    // The store is declared before the panel because the panel is built on a reference to it; this
    // order also destroys the panel first.
    SettingsV2CatalogStore store;
    SettingsV2SearchPanel panel{store};
    QList<QString> chosen;

    SearchPanelFixture()
    {
        // The lambda holds this, which stays valid for the connection because the panel lives
        // inside the same fixture.
        QObject::connect(&panel, &SettingsV2SearchPanel::chosen, [this](const SettingsV2SearchResult& r) { chosen.append(r.setting.id); });
        panel.resize(520, 600);
        // Without being shown, the panel would report isVisible() as false for its children, and
        // the row click further down needs a laid-out list.
        panel.show();
    }
    // Looks a label up by its object name, so a renamed label has to be renamed here as well.
    QLabel* label(const char* name) const { return panel.findChild<QLabel*>(name); }
};

} // namespace

TEST(SettingsV2SearchPanel, SummaryGroupsAndEmptyLine)
{
    SearchPanelFixture f;
    EXPECT_TRUE(f.label("settings-search-summary")->isHidden()) << "an empty query shows only the bar";
    EXPECT_TRUE(f.label("settings-search-empty")->isHidden());
    EXPECT_EQ(f.panel.field()->placeholderText(), "Search for a setting");
    EXPECT_EQ(f.panel.findChild<QLabel*>("settings-search-hint")->text(), "Ctrl+K  /");

    QTest::keyClicks(f.panel.field(), "telegram");
    // The counts come from the built-in catalog, so adding or removing a setting that matches
    // "telegram" changes this line and the row count below. The wording does not switch to a
    // singular for one section.
    EXPECT_EQ(f.label("settings-search-summary")->text(), "7 settings match \u201Ctelegram\u201D in 1 sections");
    EXPECT_TRUE(f.panel.findChild<QToolButton*>("settings-search-clear")->isVisible());
    SettingsV2SearchModel* model = f.panel.model();
    ASSERT_EQ(model->rowCount(), 8) << "one heading and seven rows";
    EXPECT_TRUE(model->index(0).data(SettingsV2SearchModel::HeadingRole).toBool());
    EXPECT_EQ(model->index(0).data(SettingsV2SearchModel::LabelRole).toString(), "GENERAL");
    EXPECT_EQ(model->index(1).data(SettingsV2SearchModel::IdentifierRole).toString(), "settings-search-notifications.dozozaziviz-mute");
    EXPECT_EQ(model->index(1).data(SettingsV2SearchModel::PlaceRole).toString(), "General  \u203A  Notifications");
    // The heading takes row 0, so the first match sits at row 1. Model rows and match numbers
    // therefore differ, here by one.
    EXPECT_TRUE(model->index(1).data(SettingsV2SearchModel::SelectedRole).toBool());

    // Three spaces are a query, not an empty one: the summary appears and quotes them untrimmed,
    // and nothing matches.
    f.panel.setQuery("   ");
    EXPECT_EQ(f.label("settings-search-summary")->text(), "0 settings match \u201C   \u201D in 0 sections");
    EXPECT_TRUE(f.label("settings-search-empty")->isVisible());
    EXPECT_EQ(f.label("settings-search-empty")->text(), "No settings found.");
    EXPECT_FALSE(f.panel.results()->isVisible());
}

TEST(SettingsV2SearchPanel, ArrowsWrapReturnChoosesEscapeClears)
{
    SearchPanelFixture f;
    QTest::keyClicks(f.panel.field(), "pair");
    // The wrap checks rely on three matches, numbered 0 to 2: up from 0 gives 2, and down from 2
    // gives 0.
    ASSERT_EQ(f.store.search("pair").size(), 3);
    QTest::keyClick(f.panel.field(), Qt::Key_Up);
    EXPECT_EQ(f.panel.activeIndex(), 2) << "up on the first wraps to the last";
    QTest::keyClick(f.panel.field(), Qt::Key_Down);
    EXPECT_EQ(f.panel.activeIndex(), 0) << "down on the last wraps to the first";
    QTest::keyClick(f.panel.field(), Qt::Key_Down);
    // The query becomes "pair ", which still has to match, because the next Down and Return choose
    // its second entry.
    QTest::keyClicks(f.panel.field(), " ");
    EXPECT_EQ(f.panel.activeIndex(), 0) << "typing starts again at the first";
    QTest::keyClick(f.panel.field(), Qt::Key_Down);
    QTest::keyClick(f.panel.field(), Qt::Key_Return);
    EXPECT_EQ(f.chosen, QList<QString>{"machines.add-computer"});

    // A click on a row chooses that row.
    SettingsV2SearchModel* model = f.panel.model();
    // Headings share the model with the settings, so the row is found by its setting id instead of
    // being worked out from the match number.
    int row = -1;
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->index(i).data(SettingsV2SearchModel::SettingIDRole) == "machines.tn-link") row = i;
    ASSERT_GE(row, 0);
    // Pending show and layout events run first, so that the rectangle read next is the one on
    // screen.
    QApplication::processEvents();
    const QRect rect = f.panel.results()->visualRect(model->index(row));
    // visualRect() answers in viewport coordinates, hence the click goes to the viewport and not
    // to the list itself.
    QTest::mouseClick(f.panel.results()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(f.chosen.last(), "machines.tn-link");

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The filter is called directly because its return value is the point: true means the key was
    // used up, false lets it travel on to whatever contains the panel.
    EXPECT_TRUE(f.panel.eventFilter(f.panel.field(), &escape));
    EXPECT_TRUE(f.panel.query().isEmpty());
    EXPECT_FALSE(f.panel.eventFilter(f.panel.field(), &escape)) << "with no text Escape goes on";
    // Escape has emptied the query, so there is no match left to move to or choose, and both calls
    // report that by returning false.
    EXPECT_FALSE(f.panel.moveSelection(1)) << "no matches: arrows are ignored";
    EXPECT_FALSE(f.panel.chooseActive());
}

TEST(SettingsV2SearchPanel, CatalogNoticeAndMarkedRange)
{
    SearchPanelFixture f;
    EXPECT_TRUE(f.label("settings-search-notice")->isHidden());
    // The reply is valid JSON but holds no catalog, and that is enough for the load to end with a
    // source error. The loader captures nothing, so its coroutine does not depend on the lambda
    // object staying alive.
    test::runTask(f.store.load([](CancellationToken) -> QCoro::Task<QByteArray> { co_return QByteArray("{\"ok\":true}"); }));
    ASSERT_TRUE(f.store.sourceError());
    EXPECT_TRUE(f.label("settings-search-notice")->isVisible());
    EXPECT_TRUE(f.label("settings-search-notice")->text().startsWith("Live settings catalog is unavailable. Showing the built-in list. "));
    EXPECT_EQ(f.label("settings-search-notice")->textFormat(), Qt::PlainText) << "server text is never read as markup";

    using Range = std::optional<std::pair<int, int>>;
    // Case is ignored and the first occurrence wins: the mark covers the leading "Theme", not the
    // "theme" that starts at 10.
    EXPECT_EQ(SettingsV2SearchDelegate::markedRange("Theme and theme", "theme"), Range(std::make_pair(0, 5)));
    // The trailing space counts as part of the query. Trimmed, "them" would have matched at 0.
    EXPECT_EQ(SettingsV2SearchDelegate::markedRange("Theme", "them "), Range());
    // An empty query has to be handled apart, since a plain text search finds an empty string at
    // position 0.
    EXPECT_EQ(SettingsV2SearchDelegate::markedRange("Theme", ""), Range());
}

TEST(SettingsV2SettingHighlight, ExactIdsAndTheCatalogIdsControlsStandFor)
{
    struct Case {
        const char* control;
        std::optional<QString> highlighted;
        bool active;
    };
    // Apart from an identical id, a control lights up for the catalog id it stands for. That is a
    // mapping and not a prefix rule, as connections.vault and skills.manage show, and it runs one
    // way: reopen-window answers to reopen-recent, but the last row shows the reverse does not
    // hold. Differences in case or a trailing space break the match.
    const QList<Case> cases{
        {"checks.nightly-budget", QString("checks.nightly-budget"), true},
        {"checks.enabled", QString("checks.nightly-budget"), false},
        {"checks.enabled", QString("Checks.enabled"), false},
        {"checks.enabled", QString("checks.enabled "), false},
        {"checks.enabled", std::nullopt, false},
        {"sessions.reopen-window", QString("sessions.reopen-recent"), true},
        {"skills.manage", QString("skills.installed"), true},
        {"connections.mcp", QString("connections.mcp.reconnect"), true},
        {"connections.google", QString("connections.google.status"), true},
        {"connections.vault", QString("connections.password-manager.status"), true},
        {"sessions.reopen-recent", QString("sessions.reopen-window"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsV2SettingHighlight::isActive(c.control, c.highlighted), c.active) << c.control;

    QWidget root;
    new SettingsV2SettingHighlight("a.b", new QWidget, std::nullopt, &root);
    auto* second = new SettingsV2SettingHighlight("a.b", new QWidget, std::nullopt, &root);
    SettingsV2SettingHighlight* first = SettingsV2SettingHighlight::applyAll(&root, QString("a.b"));
    ASSERT_TRUE(first);
    // applyAll() returns one highlight even when it lights several, so the second is checked on
    // its own.
    EXPECT_TRUE(second->active()) << "two controls of one id light together";
    // Passing no id clears the highlights that an earlier call lit.
    SettingsV2SettingHighlight::applyAll(&root, std::nullopt);
    EXPECT_FALSE(second->active());
    EXPECT_EQ(second->objectName(), "a.b") << "the id stays its identity";
}
