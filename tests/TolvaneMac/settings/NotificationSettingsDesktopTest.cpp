// The Notifications page through the main window against the demo fleet:
// Settings (the rail's account footer) → "Notifications…" opens the page in a
// sheet, which loads the settings and then shows the status; a flipped switch
// saves exactly its patch and says "Saved."; a refused save goes back; Unmute
// removes the row; the test message reads its per-channel result; a custom
// mute sends its end; and "Notifications on this Mac" off stops the feed poll.
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/stores/notify/NotificationSettingsStore.h"
#include "TolvaneKit/views/notify/DozozazivizMuteSection.h"
#include "TolvaneKit/views/notify/NotificationSettingsView.h"
#include "TolvaneKit/views/notify/NotifyToggleRow.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/notifications/MacLocalNotifier.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

const QString kNtfDesktopSettings = QStringLiteral("/api/home/notify/settings");
const QString kNtfDesktopFeed = QStringLiteral("/api/home/notify/feed");

// The fixture starts the whole application on a signed-in demo session, opens the page the way a
// user does, and finds widgets by object name across all windows.
class NotificationSettingsDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp() and unset only after the base TearDown(), so the value holds
        // for as long as the base fixture is up.
        qputenv("TOLVANE_HOMESIM_NOTIFY_INTERVAL_MS", "0");
        AppShellTest::SetUp();
        // An absent preference means on. Without this, a value left in the store could keep the
        // feed poll from starting, and openPage() waits for it.
        Preferences().remove(MacLocalNotifier::enabledKey);
        storeDemoSession(false);
        // Kept for the requests the tests send themselves, to script an answer or add a feed item.
        cookiePair = signInToDemo(QString::fromLatin1(test::kShellDemoPassword));
        // A fixed noon in UTC, from which the custom mute's end and its text in the page are
        // worked out.
        clock.setNow(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
    }
    void TearDown() override
    {
        // The window was built on *app, which belongs to the base class, so it has to go before
        // the base TearDown().
        window.reset();
        Preferences().remove(MacLocalNotifier::enabledKey);
        AppShellTest::TearDown();
        qunsetenv("TOLVANE_HOMESIM_NOTIFY_INTERVAL_MS");
    }
    /// The window with the application's own notifier running, and the page opened from Settings.
    NotificationSettingsView* openPage()
    {
        makeContext();
        TolvaneMacApp::Options options = recordingOptions();
        options.notifications = true;
        // With both hooks empty, starting and stopping are left to the application's own notifier,
        // which is what these tests observe.
        options.launch.startNotifier = {};
        options.launch.stopNotifier = {};
        app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
        // The machine list is loaded to the end before the window is built on it.
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        // Two hits and not one, since a single request would not show that the poll repeats.
        // EXPECT is used throughout because a fatal ASSERT cannot be used in a function that
        // returns a value; callers check the returned page instead.
        EXPECT_TRUE(test::waitUntil([&] { return server().hitCount(kNtfDesktopFeed) >= 2; })) << "the feed poll runs";
        window->openSettings(); // the rail's account footer
        EXPECT_TRUE(test::openSettingsTab(window->settingsWindow(), "general", "notifications"));
        auto* button = window->settingsWindow()->findChild<QPushButton*>("settings-notifications");
        EXPECT_TRUE(button);
        if (!button) return nullptr;
        EXPECT_EQ(button->text(), "Notifications…");
        button->click();
        NotificationSettingsView* page = nullptr;
        // The predicate stores what it finds, so page is set when the wait succeeds and stays null
        // when it times out.
        EXPECT_TRUE(test::waitUntil([&] { return (page = shown<NotificationSettingsView>("notification-settings")) != nullptr; }));
        return page;
    }
    // Handles pending events, then looks through every top-level window, because a sheet or
    // popover need not be a child of the main window. Hidden widgets with the same name are passed
    // over. The result may be null, and a top-level widget itself is not matched, only its
    // children.
    template <class W = QWidget> W* shown(const QString& name) const
    {
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    QString text(const QString& name) const
    {
        auto* label = shown<QLabel>(name);
        return label ? label->text() : QString();
    }
    // Tells the demo server how to answer a route, and must come before the click that sends the
    // request. A failed ASSERT here ends only this helper, not the test that called it.
    void script(const char* route, const char* answer)
    {
        const QJsonObject body{{"route", route}, {"answer", answer}};
        ASSERT_EQ(send("POST", "/api/homesim/notify-settings/script", QJsonDocument(body).toJson(),
                       {{"Cookie", cookiePair}, {"Content-Type", "application/json"}})
                      .status,
                  200);
    }
    // Needs at least one request to the route, so call it after a wait that proves the save has
    // been answered.
    QByteArray lastBody(const QString& route) { return server().requestsTo(route).last().body; }

    QByteArray cookiePair;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(NotificationSettingsDesktop, TheNotificationsPageFromSettingsLoadsAndSavesEachSwitch)
{
    NotificationSettingsView* page = openPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::waitUntil([&] { return shown("ntf-settings") != nullptr; }));
    // Taken before any switch is touched, because saves go to this same path and would be counted
    // too.
    const QList<homesim::SimRequest> reads = server().requestsTo(kNtfDesktopSettings);
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads.first().method, "GET");
    ASSERT_TRUE(test::waitUntil([&] { return text("ntf-ch-push-note") == "3 devices (2 in the app)"; })) << "then the status";
    EXPECT_EQ(server().hitCount("/api/home/notify/status"), 1);
    EXPECT_EQ(text("ntf-ch-telegram-note"), "Ready");
    EXPECT_EQ(text("mac-notify-status"), "Allowed");

    auto* idle = shown<AccentSwitch>("ntf-ev-idle");
    ASSERT_TRUE(idle);
    EXPECT_FALSE(idle->isOn());
    idle->click();
    ASSERT_TRUE(test::waitUntil([&] { return text("ntf-status") == "Saved."; }));
    // Compared as raw bytes: the patch holds the one switch that changed and none of the other
    // settings.
    EXPECT_EQ(lastBody(kNtfDesktopSettings), R"({"events":{"idle":true}})");
    EXPECT_TRUE(idle->isOn());

    script("settings-put", "refused");
    auto* push = shown<AccentSwitch>("ntf-ch-push");
    push->click();
    // Waits for the prefix only and checks the full text afterwards, so a different reason shows
    // up as a clear mismatch and not as a timeout.
    ASSERT_TRUE(test::waitUntil([&] { return text("ntf-status").startsWith("Save failed: "); }));
    EXPECT_EQ(text("ntf-status"), "Save failed: The server is busy; try again.");
    EXPECT_TRUE(push->isOn()) << "the refused switch goes back";
}

TEST_F(NotificationSettingsDesktop, UnmuteTestMessageAndACustomMute)
{
    NotificationSettingsView* page = openPage();
    ASSERT_TRUE(page);
    // The muted row comes from the demo data; the test does not create it.
    ASSERT_TRUE(test::waitUntil([&] { return shown("ntf-muted-row") != nullptr; }));
    EXPECT_EQ(text("ntf-muted-title"), "Noisy build helper");
    shown<QPushButton>("ntf-unmute")->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown("ntf-muted-row") == nullptr; }));
    EXPECT_EQ(text("ntf-muted-none"), "Nothing is muted.");

    shown<QPushButton>("ntf-test")->click();
    ASSERT_TRUE(test::waitUntil([&] { return text("ntf-test-line").startsWith("Telegram: "); }));
    // One line holds a result for each channel, so Telegram's success and Push's failure with its
    // reason are both reported.
    EXPECT_EQ(text("ntf-test-line"), "Telegram: delivered · Push: failed (no devices answered)");

    auto* mute = shown<QPushButton>("ntf-qb-mute");
    ASSERT_TRUE(mute);
    mute->click();
    // The click must have opened the list of durations before pick() is called on the section.
    ASSERT_TRUE(page->muteSection()->durations());
    page->muteSection()->pick("custom"); // "Custom…" in the popover
    auto* until = shown<QDateTimeEdit>("ntf-qb-until");
    ASSERT_TRUE(until);
    // 12:00 UTC plus three hours is 15:00 UTC. The field takes local time, so the value is
    // converted for it, and the request must turn it back into UTC; the expected body is the same
    // in every time zone.
    until->setDateTime(clock.now().addSecs(3 * 3600).toLocalTime());
    shown<QPushButton>("ntf-qb-until-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return text("ntf-qb-line") == "Saved."; }));
    // Compared as parsed objects, so the order of the keys does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(lastBody("/api/home/dozozaziviz/mute")).object(),
              (QJsonObject{{"duration", "custom"}, {"until", "2026-05-01T15:00:00Z"}, {"setBy", "mac"}}));
    // On the first of May Eastern time is four hours behind UTC, so 15:00 UTC reads 11:00 AM.
    EXPECT_EQ(text("ntf-qb-state"), "Muted until 11:00 AM ET");
    EXPECT_FALSE(shown("ntf-qb-until")) << "a saved change closes the custom rows";
}

TEST_F(NotificationSettingsDesktop, TheMacSwitchOffStopsTheFeedPoll)
{
    NotificationSettingsView* page = openPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::waitUntil([&] { return shown("mac-notify-enabled") != nullptr; }));
    auto* mac = shown<AccentSwitch>("mac-notify-enabled");
    EXPECT_TRUE(mac->isOn());
    // Proves that the notifier was running beforehand, so the change after the click is the
    // switch's doing.
    EXPECT_TRUE(app->notifier().running());
    mac->click();
    EXPECT_FALSE(mac->isOn());
    EXPECT_FALSE(app->notifier().running());
    EXPECT_FALSE(Preferences().value(MacLocalNotifier::enabledKey, true).toBool());
    // Counted after the switch is off, so polls made before that moment are included and a later
    // one would raise the number.
    const int polls = server().hitCount(kNtfDesktopFeed);
    // Items that arrive now are not polled for.
    ASSERT_EQ(send("POST", "/api/homesim/notify/item", "{}", {{"Cookie", cookiePair}, {"Content-Type", "application/json"}}).status, 200);
    // The manual clock moves past two retry delays, which gives a leftover retry its chance to
    // fire. The short real wait after it gives such a request time to reach the server.
    clock.advance(MacLocalNotifier::retryMs * 2);
    QTest::qWait(300);
    EXPECT_EQ(server().hitCount(kNtfDesktopFeed), polls);
    // The same switch starts the notifier again at once; the next poll arrives later, which is why
    // only that check waits.
    mac->click();
    EXPECT_TRUE(app->notifier().running());
    EXPECT_TRUE(test::waitUntil([&] { return server().hitCount(kNtfDesktopFeed) > polls; })) << "on again polls again";
}

} // namespace tolvane
