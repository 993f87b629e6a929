// Session continuity through the main window against the stand-in server's
// demo fleet: the rail's restore section appears within one poll of a
// machine's restore and the poll quickens to 5 s; a failed "Retry" shows its
// notice until clicked; "Restart now" from a row's menu answers at once and
// then with the server's sentence; a restart from the row card shows its
// percent under the session's header and a failure stays there; Settings
// opens the restore history; the row card lists the update section first.
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneKit/views/continuity/ContinuityFailedRow.h"
#include "TolvaneKit/views/continuity/ContinuityHistoryView.h"
#include "TolvaneKit/views/continuity/RestartHeaderStrip.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "TolvaneMac/sidebar/ContinuityRailSection.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/sidebar/FleetSidebarRowActions.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

const QString kContinuityStatus = QStringLiteral("/api/home/continuity/status");

class ContinuityWindowTest : public test::AppShellTest {
protected:
    void TearDown() override
    {
        if (window && window->settingsWindow()) window->settingsWindow()->close();
        window.reset();
        test::AppShellTest::TearDown();
    }

    FleetSidebar* open()
    {
        makeContext();
        storeDemoSession(true);
        makeApp();
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        FleetSidebar* sidebar = window->fleetSidebar();
        EXPECT_TRUE(test::waitUntil(
            [sidebar] { return sidebar->store().searchRows().size() > 20 && !sidebar->store().searchLoading(); }));
        return sidebar;
    }

    /// Moves the clock on by the poll's current delay and waits for the read it starts.
    void nextPoll(ContinuityRailSection* section)
    {
        ASSERT_TRUE(test::waitUntil([&] { return section->pollDelay().has_value() && clock.pendingSleepers() > 0; }));
        const LiveContinuityStore& store = window->fleetSidebar()->liveContinuity();
        const std::optional<QDateTime> readAt = store.statusReadAt();
        clock.advance(qint64(*section->pollDelay() * 1000));
        ASSERT_TRUE(test::waitUntil([&] { return store.statusReadAt() != readAt && section->pollDelay().has_value(); }))
            << "sleepers " << clock.pendingSleepers() << ", delay " << section->pollDelay().value_or(-1);
    }

    static void screen(QWidget* widget, const QString& name)
    {
        QApplication::processEvents();
        const QPixmap picture = widget->grab();
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
        QDir().mkpath(dir);
        picture.save(dir + QStringLiteral("/continuity-") + name + QStringLiteral(".png"));
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QDir().mkpath(screens);
        picture.save(screens + QStringLiteral("/continuity-") + name + QStringLiteral(".png"));
    }

    /// A live Claude Code session on the home server.
    std::optional<FleetSearchSession> liveClaude(FleetSidebar* sidebar)
    {
        for (const FleetSearchSession& s : sidebar->store().searchRows())
            if (s.live && s.machine.rawValue == "server" && s.cli.rawValue == "claude" && !s.sessionID.startsWith("rr-"))
                return s;
        return std::nullopt;
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(ContinuityWindowTest, ARestoreAppearsWithinOnePollAndThePollQuickens)
{
    // Nothing moves at first: the poll rests for 20 s.
    server().script("GET", kContinuityStatus, homesim::SimResponse::json(QJsonObject{{"sessions", QJsonArray{}}}));
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    ContinuityRailSection* section = sidebar->restoreSection();
    ASSERT_TRUE(test::waitUntil([section] { return section->pollDelay().has_value(); }));
    EXPECT_EQ(*section->pollDelay(), 20.0);
    EXPECT_FALSE(section->isVisible());

    // The next read finds the studio restoring.
    nextPoll(section);
    ASSERT_TRUE(section->isVisible());
    EXPECT_EQ(section->banners(), QStringList{QStringLiteral("Restoring 4 sessions on Studio… 0/4")});
    EXPECT_EQ(*section->pollDelay(), 5.0);
    screen(section, QStringLiteral("section"));

    // While a search is on, the section is left out and asks nothing.
    context->railFilter().setSearch(QStringLiteral("grafana"));
    EXPECT_FALSE(section->isVisible());
    const int reads = int(server().requestsTo(kContinuityStatus).size());
    clock.advance(60'000);
    QTest::qWait(50);
    EXPECT_EQ(server().requestsTo(kContinuityStatus).size(), reads);
    context->railFilter().setSearch(QString());
    ASSERT_TRUE(test::waitUntil([section] { return section->isVisible(); }));
}

TEST_F(ContinuityWindowTest, AFailingRetryShowsItsNoticeUntilClicked)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    ContinuityRailSection* section = sidebar->restoreSection();
    // Poll until the studio's restore is over: every session is back or failed.
    for (int i = 0; i < 12 && (section->failedRows().isEmpty() || !section->banners().isEmpty()); ++i) nextPoll(section);
    ASSERT_TRUE(section->banners().isEmpty());
    ASSERT_EQ(section->failedRows().size(), 1) << "the automation session's failure stays out of the rail";
    ContinuityFailedRow* row = section->failedRows().first();
    EXPECT_EQ(row->entry().id, "rs-docs-c09");
    ASSERT_TRUE(row->startFreshButton()) << "the server allows a fresh start";
    screen(section, QStringLiteral("failed-row"));

    server().script("POST", "/api/home/continuity/restore",
                    homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Studio is asleep"}}, 503));
    QTest::mouseClick(row->retryButton(), Qt::LeftButton);
    EXPECT_FALSE(row->retryButton()->isEnabled()) << "busy at once";
    ASSERT_TRUE(test::waitUntil([section] { return section->noticeLabel()->isVisible(); }));
    EXPECT_TRUE(section->noticeLabel()->text().startsWith("Retry failed: ")) << section->noticeLabel()->text().toStdString();
    EXPECT_TRUE(section->noticeLabel()->text().contains("Studio is asleep"));
    // It stays through the next poll, and a click clears it.
    nextPoll(section);
    EXPECT_TRUE(section->noticeLabel()->isVisible());
    QTest::mouseClick(section->noticeLabel(), Qt::LeftButton);
    EXPECT_FALSE(section->noticeLabel()->isVisible());
    EXPECT_FALSE(sidebar->liveContinuity().notice());
}

TEST_F(ContinuityWindowTest, RestartNowFromTheRowMenuAnswersAtOnceAndThenWithTheServersSentence)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    const QString key = "server|claude|rr-update-9e4";
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->list()->continuityOf(key).has_value(); }));
    FleetSidebarRowActions& rows = sidebar->rowActions();
    rows.showContextMenu(key, sidebar->list()->viewport()->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(rows.contextMenu());
    const QList<QAction*> actions = rows.contextMenu()->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.first()->text(), "Update waiting (v2.1.0)") << "the update section comes first";
    QAction* restart = rows.contextMenu()->findChild<QAction*>("continuity-update-restart-now");
    ASSERT_TRUE(restart);
    int restartNows = 0;
    for (QAction* a : actions) restartNows += a->text() == "Restart now";
    EXPECT_EQ(restartNows, 1) << "not repeated further down";

    LiveContinuityStore& store = sidebar->liveContinuity();
    // The server's sentence replaces the placeholder (the demo then moves the row on).
    std::optional<QString> sentence;
    QObject::connect(&store, &ContinuityStore::changed, window.get(), [&] {
        const auto it = store.tapAnswers().constFind(key);
        if (it != store.tapAnswers().constEnd() && it->state == QLatin1String("restarting")) sentence = it->text;
    });
    clock.advanceWallOnly(1000); // the tap comes after the last status read
    restart->trigger();
    rows.contextMenu()->close();
    EXPECT_EQ(store.rowFeedback("server", "claude", "rr-update-9e4"), QStringLiteral("Restarting…"));
    ASSERT_TRUE(test::waitUntil([&] { return sentence.has_value(); }));
    EXPECT_EQ(*sentence, QStringLiteral("Restarting now (v2.1.0).")) << "the status row carries no title";
    EXPECT_FALSE(store.notice());
}

TEST_F(ContinuityWindowTest, TheCardListsTheUpdateSectionFirstAndItsRestartNowActs)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    const QString key = "server|claude|rr-update-9e4";
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->list()->continuityOf(key).has_value(); }));
    sidebar->rowActions().showCard(key);
    MacSessionActionCard* card = sidebar->rowActions().card();
    ASSERT_TRUE(card);
    auto* list = dynamic_cast<FilterableListContainer<MacSessionActionCardRow>*>(card->list());
    ASSERT_TRUE(list);
    const auto titles = [](const QList<SessionActionItem>& items) {
        QStringList out;
        for (const SessionActionItem& i : items) out.append(i.title());
        return out;
    };
    // Its own section, titled with the update's detail, before everything else.
    const QList<QList<SessionActionItem>> sections = card->sections();
    ASSERT_GE(sections.size(), 2);
    EXPECT_EQ(titles(sections.first()), (QStringList{"Restart now", "Update this session automatically"}));
    ASSERT_FALSE(list->displayedSections().isEmpty());
    EXPECT_EQ(list->displayedSections().first().title, QStringLiteral("Update waiting (v2.1.0)"));
    for (qsizetype i = 1; i < list->displayedSections().size(); ++i)
        EXPECT_FALSE(list->displayedSections().at(i).title) << "only the update section has a title";
    const QStringList shown = titles(card->shownItems());
    EXPECT_EQ(shown.count("Restart now"), 1) << "not repeated further down";
    EXPECT_EQ(shown.count("Update this session automatically"), 1);
    EXPECT_EQ(shown.indexOf("Restart now"), 0);
    // A filter keeps the section's title over what remains of it.
    list->setQuery(QStringLiteral("automatically"));
    ASSERT_FALSE(list->displayedSections().isEmpty());
    EXPECT_EQ(list->displayedSections().first().title, QStringLiteral("Update waiting (v2.1.0)"));
    EXPECT_EQ(titles(card->shownItems()).first(), "Update this session automatically");
    list->setQuery(QString());

    // "Restart now" from the card acts like the row menu's.
    LiveContinuityStore& store = sidebar->liveContinuity();
    clock.advanceWallOnly(1000); // the tap comes after the last status read
    card->choose(sections.first().first());
    clock.advance(MacSessionActionCard::chooseDelayMs);
    ASSERT_TRUE(test::waitUntil([&] {
        return !server().requestsTo(QStringLiteral("/api/home/continuity/updates/restart-now")).isEmpty();
    }));
    EXPECT_FALSE(store.notice());
}

TEST_F(ContinuityWindowTest, ARestartFromTheCardShowsItsPercentUnderTheHeaderAndAFailureStays)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    const std::optional<FleetSearchSession> session = liveClaude(sidebar);
    ASSERT_TRUE(session);
    const QString key = "server|claude|" + session->sessionID;
    // Open the session's tab, then its card.
    window->tabState()->setSelected(SelectedTerminal::conversation(
        SessionAccessTarget{session->machine, session->cli, session->sessionID, QStringLiteral("Restart me")}));
    RestartHeaderStrip* strip = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (RestartHeaderStrip* s : window->findChildren<RestartHeaderStrip*>())
            if (s->key() == key) strip = s;
        return strip != nullptr;
    }));
    EXPECT_TRUE(strip->isHidden());

    sidebar->rowActions().showCard(key);
    MacSessionActionCard* card = sidebar->rowActions().card();
    ASSERT_TRUE(card);
    std::optional<SessionActionItem> restart;
    ASSERT_TRUE(test::waitUntil([&] {
        for (const SessionActionItem& i : card->shownItems())
            if (i.title() == "Restart session") restart = i;
        return restart.has_value();
    })) << "a supported CLI offers the restart";
    card->choose(*restart);
    clock.advance(MacSessionActionCard::chooseDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return strip->shownPercent().has_value(); }));
    EXPECT_GT(*strip->shownPercent(), 0);
    screen(strip->parentWidget(), QStringLiteral("strip"));
    // Run it to its end: back online leaves nothing under the header.
    // Each turn waits for the poll to sleep again (slow builds take their time).
    // A turn may wake only the progress poll while the restart's own poll is
    // still on its way to sleep; 60 turns stay far inside the 300 s deadline.
    for (int i = 0; i < 60 && context->restartProgress().key(); ++i) {
        test::waitUntil([&] { return clock.pendingSleepers() > 0 || !context->restartProgress().key(); });
        clock.advance(LiveContinuityStore::restartPollMs);
        QTest::qWait(20);
    }
    ASSERT_TRUE(test::waitUntil([&] { return !context->restartProgress().key(); }));
    EXPECT_TRUE(strip->isHidden());

    // A failed restart stays under the header.
    server().script("POST", "/api/home/sessions/restart",
                    homesim::SimResponse::json(QJsonObject{{"error", "The machine is offline"}}, 500));
    auto restarting = sidebar->liveContinuity().restartSession("server", "claude", session->sessionID, false, false);
    ASSERT_TRUE(test::waitUntil([&] { return !strip->isHidden() && !context->restartProgress().key(); }));
    EXPECT_TRUE(strip->shownText().startsWith("Restart failed: ")) << strip->shownText().toStdString();
    clock.advance(60'000);
    QTest::qWait(20);
    EXPECT_TRUE(strip->shownText().startsWith("Restart failed: "));
}

TEST_F(ContinuityWindowTest, SettingsOpensTheRestoreHistory)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    window->openSettings();
    SettingsWindow* settings = window->settingsWindow();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(test::openSettingsTab(settings, "sessions", "after-restart"));
    auto* button = settings->findChild<QPushButton*>("settings-restore-history");
    ASSERT_TRUE(button);
    button->click();
    auto* history = settings->findChild<ContinuityHistoryView*>("settings-restore-history-window");
    ASSERT_TRUE(history);
    ASSERT_TRUE(test::waitUntil([history] { return history->isLoaded(); }));
    ASSERT_EQ(history->items().size(), 4);
    EXPECT_EQ(history->items().first().title, QStringLiteral("After a reboot on Studio · 2 of 4 reopened"));
    EXPECT_EQ(server().requestsTo("/api/home/continuity/history").last().query.toString(), "limit=30");
    history->resize(460, 720);
    screen(history, QStringLiteral("history"));

    // A failed reload keeps the events under the red line.
    server().script("GET", "/api/home/continuity/history", homesim::SimResponse::json(QJsonObject{{"events", 3}}));
    bool ended = false;
    QObject::connect(history, &ContinuityHistoryView::loadEnded, [&] { ended = true; });
    history->reload();
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    EXPECT_TRUE(history->stateText().startsWith("Couldn't load restore history: "));
    EXPECT_EQ(history->items().size(), 4);
}

} // namespace
