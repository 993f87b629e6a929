// The Notifications page over the demo server's notification routes: the
// first show loads settings and status; a switch shows its new value at once
// and saves the smallest patch, and a refused save puts it back; readiness
// notes; quiet-hour pickers with their fallbacks; a wrongly shaped answer on
// refresh keeps what was shown; an answer equal to the shown one rebuilds
// nothing; the lists (unmute, test message) and the assistant's mute.
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/notify/DozozazivizMuteStore.h"
#include "TolvaneKit/stores/notify/NotificationSettingsStore.h"
#include "TolvaneKit/views/notify/DozozazivizMuteSection.h"
#include "TolvaneKit/views/notify/NotificationListsSections.h"
#include "TolvaneKit/views/notify/NotificationSettingsView.h"
#include "TolvaneKit/views/notify/NotifyToggleRow.h"
#include "homesim/demo/NotifySettingsDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTimeEdit>

namespace tolvane {
namespace {

// Loading and saving use the same path; only the method tells the two requests apart.
const QString kNtfSettingsPath = QStringLiteral("/api/home/notify/settings");

// Writes the picture next to the test program on each call, and a second time to
// TOLVANE_SCREENS_DIR when that is set. Only the second write can fail the test.
void notifySettingsScreen(QWidget* widget, const QString& name, bool settle = true)
{
    if (settle) QTest::qWait(250); // the switches' knobs finish their slide
    else QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // laid out, no answer read yet
    // Taken once, after the chosen kind of settling, so that both files show the same moment.
    const QPixmap picture = widget->grab();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    picture.save(dir + QStringLiteral("/notification-settings-") + name + QStringLiteral(".png"));
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        EXPECT_TRUE(picture.save(screens + QStringLiteral("/notification-settings-") + name + QStringLiteral(".png")));
    }
}

// Runs the page against the demo notification routes with a clock that stands still. A test calls
// open() to build the page and script() to make a route misbehave.
class NotificationSettingsPage : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        // The wrapper hands each handler back unchanged, so the demo routes run as they are.
        homesim::installNotifySettingsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        // Noon UTC on this day is 8:00 AM in New York, which the mute texts in ET further down
        // build on.
        clock.setNow(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
    }
    void TearDown() override
    {
        // The page goes first, while the server it talks to is still there.
        view.reset();
        test::HomesimTest::TearDown();
    }
    // Builds the page, shows it and by default waits for the first answers. Pass wait as false to
    // look at the loading state, or when an answer is scripted to fail and the wait could not end
    // well.
    NotificationSettingsView& open(std::optional<NotificationSettingsView::Fixture> fixture = std::nullopt, bool wait = true)
    {
        NotificationSettingsView::Parts parts{APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false)};
        parts.clock = &clock;
        view = std::make_unique<NotificationSettingsView>(std::move(parts), std::move(fixture));
        view->resize(560, 1900);
        view->show();
        if (wait) {
            // The status and the mute sit in two stores, so both are awaited. EXPECT is used
            // because ASSERT cannot return from a function that gives back a value.
            EXPECT_TRUE(test::waitUntil([&] { return view->store()->status().has_value() && view->muteStore()->mute(); }));
        }
        return *view;
    }
    // Tells the demo server which named answer a route gives and for how many requests. With the
    // default of one, the next request to that route gets the usual answer again.
    void script(const char* route, const char* answer, int times = 1)
    {
        const QJsonObject body{{"route", route}, {"answer", answer}, {"times", times}};
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(send("POST", "/api/homesim/notify-settings/script", QJsonDocument(body).toJson(), {{"Content-Type", "application/json"}}).status, 200);
    }
    AccentSwitch* control(const QString& id) { return view->row(id)->control(); }
    QLabel* label(const QString& name) { return view->findChild<QLabel*>(name); }
    // A hidden line reads as an empty string, so a test for "no message" needs no separate check
    // of visibility.
    QString status() { return label("ntf-status")->isVisibleTo(view.get()) ? label("ntf-status")->text() : QString(); }
    // Gives only the rows that can be seen in the page. Fetch them again after each change,
    // because a rebuilt list may have replaced the widgets.
    QList<QWidget*> rows(const QString& name)
    {
        QApplication::processEvents(); // rows added to a shown list show on the next turn
        QList<QWidget*> out;
        for (QWidget* w : view->findChildren<QWidget*>(name))
            if (w->isVisibleTo(view.get())) out.append(w);
        return out;
    }
    // Takes the latest request to the path without looking at its method, so call it after a save
    // and before any refresh adds a GET.
    QByteArray lastPut() { return server().requestsTo(kNtfSettingsPath).last().body; }
    int puts()
    {
        int n = 0;
        for (const auto& r : server().requestsTo(kNtfSettingsPath)) n += r.method == "PUT" ? 1 : 0;
        return n;
    }

    // Declared before the view, which keeps a pointer to it.
    ManualClock clock;
    std::unique_ptr<NotificationSettingsView> view;
};

} // namespace

// Looks at the page twice, before and after the first answers, and compares the loaded page with
// the demo server's values.
TEST_F(NotificationSettingsPage, TheFirstShowLoadsSettingsAndStatusAndShowsTheServersValues)
{
    open(std::nullopt, false);
    EXPECT_TRUE(view->findChild<QWidget*>("ntf-loading")->isVisibleTo(view.get()));
    EXPECT_FALSE(view->findChild<QWidget*>("ntf-settings")->isVisibleTo(view.get()));
    // Passes false so that the event loop does not run: a normal wait would let the answers in and
    // the picture would miss the loading state.
    notifySettingsScreen(view.get(), "loading", false); // before the answers arrive
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->status().has_value() && view->muteStore()->mute(); }));
    // Exactly one request each, so showing the page must not start a second load.
    EXPECT_EQ(server().hitCount(kNtfSettingsPath), 1);
    EXPECT_EQ(server().hitCount("/api/home/notify/status"), 1);
    EXPECT_FALSE(view->findChild<QWidget*>("ntf-loading")->isVisibleTo(view.get()));
    EXPECT_TRUE(view->findChild<QWidget*>("ntf-settings")->isVisibleTo(view.get()));
    EXPECT_TRUE(view->alertCheckSlot()) << "the alert check entry's place is kept";
    // The switch groups, top to bottom, under the catalogue's titles.
    int above = -1;
    // The object name comes from the title, for example "New sessions" gives
    // "ntf-section-new-sessions", while the heading shows it in capitals.
    for (const char* title : {"Where", "What", "Who", "New sessions", "When"}) {
        const QString slug = QString::fromLatin1(title).toLower().replace(' ', '-');
        auto* section = view->findChild<QWidget*>("ntf-section-" + slug);
        ASSERT_TRUE(section) << title;
        auto* heading = section->findChild<QLabel*>("ntf-section-" + slug + "-title");
        ASSERT_TRUE(heading) << title;
        EXPECT_EQ(heading->text(), QString::fromLatin1(title).toUpper());
        const int y = section->mapTo(view.get(), QPoint(0, 0)).y();
        // Strictly greater, so the sections must follow each other down the page. The start value
        // of -1 lets the first one stand at 0.
        EXPECT_GT(y, above) << title;
        above = y;
    }

    EXPECT_TRUE(control("ntf-ch-telegram")->isOn());
    EXPECT_FALSE(control("ntf-ev-idle")->isOn());
    EXPECT_TRUE(control("ntf-ev-signed_out")->isOn()) << "absent kinds read on";
    EXPECT_FALSE(control("ntf-restore-notice")->isOn());
    EXPECT_TRUE(control("ntf-push-main-only")->isOn());
    EXPECT_FALSE(control("ntf-arrivals-agents")->isOn());
    EXPECT_TRUE(control("ntf-quiet-needs")->isOn());
    EXPECT_EQ(control("ntf-quiet-needs")->accessibleName(), "Still send \"Needs your input\"");
    EXPECT_EQ(view->row("ntf-ch-telegram")->noteLabel()->text(), "Ready");
    EXPECT_EQ(view->row("ntf-ch-push")->noteLabel()->text(), "3 devices (2 in the app)");
    EXPECT_EQ(view->quietPicker(true)->time(), QTime(22, 0));
    EXPECT_EQ(view->quietPicker(false)->time(), QTime(7, 0));
    EXPECT_EQ(view->muteSection()->findChild<QLabel*>("ntf-qb-state")->text(), "Not muted");
    EXPECT_FALSE(view->muteSection()->findChild<QPushButton*>("ntf-qb-unmute")->isVisibleTo(view.get()));

    ASSERT_EQ(rows("ntf-muted-row").size(), 1);
    EXPECT_EQ(rows("ntf-muted-row").first()->findChild<QLabel*>("ntf-muted-title")->text(), "Noisy build helper");
    EXPECT_TRUE(rows("ntf-muted-row").first()->findChild<QLabel*>("ntf-muted-detail")->text().endsWith(" · until you unmute it"));
    // The five demo entries cover both channels, one channel, and three different reasons for
    // holding a message back.
    ASSERT_EQ(rows("ntf-recent-row").size(), 5);
    QStringList outcomes;
    for (QWidget* row : rows("ntf-recent-row")) outcomes.append(row->findChild<QLabel*>("ntf-recent-outcome")->text());
    EXPECT_EQ(outcomes, (QStringList{"Sent (Telegram, push)", "Held — this event is turned off", "Sent (push)",
                                     "Held — helper session (main sessions only)", "Held — quiet hours"}));
    EXPECT_EQ(rows("ntf-recent-row").at(1)->findChild<QLabel*>("ntf-recent-detail")->text(), "windows · Codex · Idle");
    EXPECT_EQ(status(), QString());
    notifySettingsScreen(view.get(), "loaded");
    // The picture above has already waited 250 ms, so a sliding knob would have arrived at its end
    // by now.
    EXPECT_EQ(control("ntf-ch-telegram")->knobPosition(), 1.0) << "the knob stands at the shown value";
    EXPECT_EQ(control("ntf-ev-idle")->knobPosition(), 0.0);
}

// Three kinds of failed save follow one that succeeds: a refusal, an HTML error page and an answer
// of the wrong shape. Each time the switch must return to the value before the press.
TEST_F(NotificationSettingsPage, ASwitchSavesTheSmallestPatchAndARefusedSaveGoesBack)
{
    open();
    control("ntf-ev-idle")->click();
    // Read before the event loop has run again, so the value comes from the pending change and not
    // from an answer.
    EXPECT_TRUE(control("ntf-ev-idle")->isOn()) << "the new value shows at once";
    ASSERT_TRUE(test::waitUntil([&] { return status() == "Saved."; }));
    // The patch names the one event that changed and leaves the other settings out.
    EXPECT_EQ(lastPut(), R"({"events":{"idle":true}})");
    EXPECT_TRUE(control("ntf-ev-idle")->isOn());
    EXPECT_FALSE(label("ntf-status")->property("failed").toBool());

    script("settings-put", "refused");
    // Started before the press, so that the line written when the save fails is caught.
    Log::Capture log;
    control("ntf-ch-push")->click();
    EXPECT_FALSE(control("ntf-ch-push")->isOn());
    ASSERT_TRUE(test::waitUntil([&] { return status().startsWith("Save failed: "); }));
    EXPECT_EQ(status(), "Save failed: The server is busy; try again.");
    EXPECT_TRUE(label("ntf-status")->property("failed").toBool());
    EXPECT_TRUE(control("ntf-ch-push")->isOn()) << "the switch shows what the server kept";
    EXPECT_TRUE(log.contains("DROVANIX notifications: Save failed: The server is busy; try again."));

    // An HTML error page and a wrongly shaped answer are refused saves too.
    for (const char* answer : {"html500", "wrong-type"}) {
        script("settings-put", answer);
        control("ntf-main-only")->click();
        // Waits for the pending mark to clear, not for the text: the status line still says "Save
        // failed: " from the round before and would match at once.
        ASSERT_TRUE(test::waitUntil([&] { return !view->store()->isPending("ntf-main-only"); })) << answer;
        EXPECT_TRUE(status().startsWith("Save failed: ")) << answer;
        // Being back on is also what makes the next round work, since its click has to turn the
        // switch off again.
        EXPECT_TRUE(control("ntf-main-only")->isOn()) << answer;
    }
    EXPECT_EQ(lastPut(), R"({"mainOnly":false})");
}

// The agents switch can be used only while the arrivals switch is on. It follows the value shown
// there, saved or not.
TEST_F(NotificationSettingsPage, AgentSessionsFollowTheArrivalsSwitchAtOnce)
{
    open();
    EXPECT_TRUE(control("ntf-arrivals-agents")->isEnabled());
    control("ntf-arrivals")->click();
    EXPECT_FALSE(control("ntf-arrivals-agents")->isEnabled()) << "the pending value counts";
    ASSERT_TRUE(test::waitUntil([&] { return !view->store()->isPending("ntf-arrivals"); }));
    // The saved value must lead to the same result as the pending one did.
    EXPECT_FALSE(control("ntf-arrivals-agents")->isEnabled());
    control("ntf-arrivals")->click();
    // Checked with no wait, so turning arrivals back on also takes effect before the server has
    // answered.
    EXPECT_TRUE(control("ntf-arrivals-agents")->isEnabled());
}

// Needs no page: each case puts a canned status into a store and reads back the two notes.
TEST_F(NotificationSettingsPage, ReadinessNotesFollowTheStatus)
{
    struct Case {
        const char* status;
        // The text of the note with its ready flag; nullopt means that there is no note at all.
        std::optional<std::pair<QString, bool>> telegram;
        std::optional<std::pair<QString, bool>> push;
    };
    // Without "channels" nothing is known, so no note appears, while an empty "channels" means not
    // set up. For Telegram only "ready" counts, not "enabled". The part in brackets needs at least
    // one native device: 3 with 1 native gives "3 devices (1 in the app)".
    const Case cases[] = {
        {"{}", std::nullopt, std::nullopt},
        {R"({"channels":{}})", std::pair(QString("Not set up on the server"), false), std::pair(QString("No devices yet"), false)},
        {R"({"channels":{"telegram":{"ready":true},"push":{"devices":0}}})", std::pair(QString("Ready"), true),
         std::pair(QString("No devices yet"), false)},
        {R"({"channels":{"telegram":{"enabled":true},"push":{"devices":1}}})", std::pair(QString("Not set up on the server"), false),
         std::pair(QString("1 device"), true)},
        {R"({"channels":{"telegram":{"ready":false},"push":{"devices":2,"nativeDevices":0}}})",
         std::pair(QString("Not set up on the server"), false), std::pair(QString("2 devices"), true)},
        {R"({"channels":{"push":{"devices":3,"nativeDevices":1}}})", std::pair(QString("Not set up on the server"), false),
         std::pair(QString("3 devices (1 in the app)"), true)},
    };
    for (const Case& c : cases) {
        // A new store for each case, so no note can be left over from the one before.
        NotificationSettingsStore store{NotificationSettingsAPI(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false))};
        store.setFixture(std::nullopt, NotifyStatus::fromJson(QJsonDocument::fromJson(c.status).object(), QString()));
        EXPECT_EQ(store.readiness("ntf-ch-telegram"), c.telegram) << c.status;
        EXPECT_EQ(store.readiness("ntf-ch-push"), c.push) << c.status;
    }
}

// Starts from canned settings, then changes first the start and then the end, with the first save
// refused.
TEST_F(NotificationSettingsPage, QuietHourPickersShowFallbacksAndSaveBothEnds)
{
    NotificationSettingsView::Fixture canned;
    // The start is one character short and the end is missing, so both pickers have to use their
    // fallbacks.
    canned.settings = NotifySettings::fromJson(QJsonDocument::fromJson(R"({"quietHours":{"start":"7:00"}})").object(), QString());
    canned.status = NotifyStatus();
    canned.mute = DozozazivizMuteCatalog::fixtureMuted();
    open(canned, false);
    EXPECT_EQ(server().hitCount(kNtfSettingsPath), 0) << "canned settings: no load on show";
    EXPECT_EQ(view->quietPicker(true)->time(), QTime(22, 0)) << "a 4-character time shows the fallback";
    EXPECT_EQ(view->quietPicker(false)->time(), QTime(7, 0));
    EXPECT_EQ(view->muteSection()->findChild<QLabel*>("ntf-qb-state")->text(), "Muted until 3:40 PM ET");

    script("settings-put", "refused");
    view->quietPicker(true)->setTime(QTime(23, 15));
    ASSERT_TRUE(test::waitUntil([&] { return status().startsWith("Save failed: "); }));
    // Only the start was changed, but the end goes along with its fallback 07:00, so the server
    // gets a complete pair.
    EXPECT_EQ(lastPut(), R"({"quietHours":{"start":"23:15","end":"07:00"}})");
    // Unlike a switch, a picker is not put back when the save is refused.
    EXPECT_EQ(view->quietPicker(true)->time(), QTime(23, 15)) << "a typed time stays after a failed save";
    EXPECT_EQ(view->store()->quietTime(true), "23:15");

    view->quietPicker(false)->setTime(QTime(6, 30));
    ASSERT_TRUE(test::waitUntil([&] { return status() == "Saved."; }));
    // The start is still the 23:15 that was refused before, so this save carries both changes.
    EXPECT_EQ(lastPut(), R"({"quietHours":{"start":"23:15","end":"06:30"}})");
    EXPECT_EQ(view->store()->quietTime(false), "06:30");
}

// Goes through four refreshes: an equal answer, wrong settings, a broken status, and a good one
// that clears the message.
TEST_F(NotificationSettingsPage, AWrongAnswerOnRefreshKeepsThePageAndAnEqualAnswerRebuildsNothing)
{
    open();
    // The build counts after the first load are the baseline; equal numbers later mean that the
    // lists were left alone.
    const int mutedBuilds = view->lists()->mutedBuilds();
    const int recentBuilds = view->lists()->recentBuilds();
    // Attached after the first load, so it counts only what the refresh causes.
    QSignalSpy settingsChanged(view->store(), &NotificationSettingsStore::settingsChanged);
    view->refresh();
    // Two hits are the first load and this refresh. The loading check is needed too, because a
    // counted request may not have been read yet.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/notify/status") == 2 && !view->store()->loading(); }));
    EXPECT_EQ(settingsChanged.count(), 0);
    EXPECT_EQ(view->lists()->mutedBuilds(), mutedBuilds);
    EXPECT_EQ(view->lists()->recentBuilds(), recentBuilds);

    script("settings-get", "wrong-type");
    Log::Capture log;
    view->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return status().startsWith("Notifications could not load: "); }));
    EXPECT_TRUE(log.contains("mainOnly")) << "the key path is in the log: " << log.lines().join('\n').toStdString();
    EXPECT_TRUE(view->findChild<QWidget*>("ntf-settings")->isVisibleTo(view.get()));
    // The muted row from the earlier answer is still there, so the failed load did not empty the
    // lists.
    EXPECT_EQ(rows("ntf-muted-row").size(), 1);

    script("status", "html500");
    view->refresh();
    // The text already starts with the same words from the failure before, so the hit count marks
    // the end instead: one for the first load and one for each of three refreshes.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/notify/status") == 4 && !view->store()->loading(); }));
    EXPECT_TRUE(status().startsWith("Notifications could not load: "));
    view->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return status().isEmpty(); })) << "a good refresh clears the line";
}

// Here only the status has the wrong shape, yet the page shows no settings either, because it
// needs both answers for its first display.
TEST_F(NotificationSettingsPage, AFailedFirstLoadShowsOnlyTheFailure)
{
    script("status", "wrong-type");
    open(std::nullopt, false);
    ASSERT_TRUE(test::waitUntil([&] { return status().startsWith("Notifications could not load: "); }));
    EXPECT_FALSE(view->findChild<QWidget*>("ntf-loading")->isVisibleTo(view.get()));
    EXPECT_FALSE(view->findChild<QWidget*>("ntf-settings")->isVisibleTo(view.get())) << "settings without status are dropped";
    // The mute loads on its own and succeeds despite the failed status. Waiting for it keeps the
    // picture the same from run to run.
    ASSERT_TRUE(test::waitUntil([&] { return view->muteStore()->mute().has_value(); }));
    notifySettingsScreen(view.get(), "failed");
    // The wrong answer was scripted for one request, so this refresh gets good data and the page
    // appears without being opened again.
    view->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return view->findChild<QWidget*>("ntf-settings")->isVisibleTo(view.get()); }));
    EXPECT_EQ(status(), QString());
}

// An unmute that fails and then works, followed by a test message that works and then fails.
TEST_F(NotificationSettingsPage, UnmuteAndTheTestMessage)
{
    open();
    script("unmute", "refused-bare");
    rows("ntf-muted-row").first()->findChild<QPushButton*>("ntf-unmute")->click();
    // The doubled words are expected: the page's prefix is followed by a message that says the
    // same, in place of a reason from the server.
    ASSERT_TRUE(test::waitUntil([&] { return status() == "Unmute failed: Unmute failed."; }));
    ASSERT_EQ(rows("ntf-muted-row").size(), 1);
    EXPECT_TRUE(rows("ntf-muted-row").first()->findChild<QPushButton*>("ntf-unmute")->isEnabled());
    // Fetches the row again and does not keep the earlier pointer, as the failed attempt may have
    // rebuilt the list.
    rows("ntf-muted-row").first()->findChild<QPushButton*>("ntf-unmute")->click();
    ASSERT_TRUE(test::waitUntil([&] { return rows("ntf-muted-row").isEmpty(); }));
    EXPECT_EQ(rows("ntf-muted-none").size(), 1);
    // Compares parsed objects, so the order of the keys in the body does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo("/api/home/notify/unmute").last().body).object(),
              (QJsonObject{{"session", QJsonObject{{"machine", "mac"}, {"cli", "codex"}, {"id", "m1"}}}}));

    // The variable has the same name as the namespace. The calls to test::waitUntil below still
    // work, because a name before :: is looked up only among namespaces and types.
    auto* test = view->findChild<QPushButton*>("ntf-test");
    test->click();
    // Looked at right after the press, before any answer can be read, so a second press is already
    // blocked.
    EXPECT_FALSE(test->isEnabled());
    EXPECT_EQ(label("ntf-test-line")->text(), "Sending…");
    // The checks below read both the result and the Recent list with no further wait, so the
    // button must not come back before both are settled.
    ASSERT_TRUE(test::waitUntil([&] { return test->isEnabled(); }));
    EXPECT_EQ(label("ntf-test-line")->text(), "Telegram: delivered · Push: failed (no devices answered)");
    // One of the two channels failed and the line still counts as ok, so a single delivery is
    // enough.
    EXPECT_TRUE(label("ntf-test-line")->property("ok").toBool());
    // The five entries from the first load and the test message make six.
    EXPECT_EQ(rows("ntf-recent-row").size(), 6) << "the status is read again after a test";

    script("test", "wrong-type");
    // Now both requests of one press fail. Each failure has its own place: the send error stands
    // beside the button, the failed reading of Recent in the page's status line.
    script("status", "refused");
    test->click();
    ASSERT_TRUE(test::waitUntil([&] { return test->isEnabled(); }));
    EXPECT_TRUE(label("ntf-test-line")->text().startsWith("Could not send: "));
    EXPECT_FALSE(label("ntf-test-line")->property("ok").toBool());
    EXPECT_EQ(status(), "Recent could not refresh: The server is busy; try again.");
    EXPECT_EQ(rows("ntf-recent-row").size(), 6) << "the old status stays";
}

// Opens the custom end, moves it too close to the present, then saves it once with a refusal and
// once with success, and finally unmutes.
TEST_F(NotificationSettingsPage, TheAssistantMuteOffersDurationsAndACustomEnd)
{
    open();
    DozozazivizMuteSection* section = view->muteSection();
    section->presentDurations();
    ASSERT_TRUE(section->durations());
    section->pick("custom");
    EXPECT_TRUE(section->customOpen());
    // The picker opens at two hours from now, 7200 seconds by the test clock.
    EXPECT_EQ(section->until(), clock.now().addSecs(7200)) << "an end two hours ahead is kept";
    // The field is set in local time, while the comparison below is between moments, so the
    // machine's time zone does not change the result.
    section->findChild<QDateTimeEdit*>("ntf-qb-until")->setDateTime(clock.now().addSecs(240).toLocalTime());
    section->pick("custom");
    // Choosing "custom" again applies the shortest allowed distance: 12:04 UTC is only four
    // minutes ahead and becomes 12:05.
    EXPECT_EQ(section->until(), clock.now().addSecs(300)) << "now + 4 min moves to now + 5 min";

    script("mute-put", "refused");
    section->findChild<QPushButton*>("ntf-qb-until-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !section->store()->busy(); }));
    EXPECT_EQ(section->findChild<QLabel*>("ntf-qb-line")->text(), "Could not change the mute: The server is busy; try again.");
    EXPECT_TRUE(section->customOpen()) << "a failed change keeps the picker open";
    // The chosen end is kept as well, so the second press can send it without any new input.
    EXPECT_EQ(section->until(), clock.now().addSecs(300));

    section->findChild<QPushButton*>("ntf-qb-until-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return section->findChild<QLabel*>("ntf-qb-line")->text() == "Saved."; }));
    EXPECT_FALSE(section->customOpen());
    // The end goes out in UTC: noon plus the five minutes.
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo("/api/home/dozozaziviz/mute").last().body).object(),
              (QJsonObject{{"duration", "custom"}, {"until", "2026-05-01T12:05:00Z"}, {"setBy", "mac"}}));
    // 12:05 UTC read in Eastern daylight time, which is four hours behind.
    EXPECT_EQ(section->findChild<QLabel*>("ntf-qb-state")->text(), "Muted until 8:05 AM ET");
    auto* unmute = section->findChild<QPushButton*>("ntf-qb-unmute");
    ASSERT_TRUE(unmute->isVisibleTo(view.get()));
    unmute->click();
    ASSERT_TRUE(test::waitUntil([&] { return section->findChild<QLabel*>("ntf-qb-state")->text() == "Not muted"; }));
    // Unmuting uses the same route with the duration "off" and sends no "until".
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo("/api/home/dozozaziviz/mute").last().body).object(),
              (QJsonObject{{"duration", "off"}, {"setBy", "mac"}}));
    EXPECT_FALSE(unmute->isVisibleTo(view.get()));
}

// The page is opened without waiting, because the mute that open() waits for does not arrive here.
TEST_F(NotificationSettingsPage, AFailedMuteLoadReadsUnknown)
{
    script("mute-get", "html500");
    open(std::nullopt, false);
    ASSERT_TRUE(test::waitUntil([&] { return view->muteStore()->loadFailed(); }));
    // A failed load must not read as "Not muted", since nothing is known about the real state.
    EXPECT_EQ(view->muteSection()->findChild<QLabel*>("ntf-qb-state")->text(), "Unknown");
    EXPECT_TRUE(view->muteSection()->findChild<QLabel*>("ntf-qb-line")->text().startsWith("Dozozaziviz mute could not load: "));
    // Muting stays possible after a failed load, so the user can still set a known state.
    EXPECT_TRUE(view->muteSection()->findChild<QPushButton*>("ntf-qb-mute")->isEnabled());
}

} // namespace tolvane
