// Notifications on this computer through the main window, against the demo
// fleet's feed with the fake notification service: after sign-in the
// application's own launch starts the feed poll; an item that arrives is
// raised with its actions; a click brings the window forward on that
// session's conversation tab; while the application is active the session in
// front raises nothing; "Reply" opens the reply dialog, which sends the text
// as typed, and keeps it (with the reason) when the server refuses it.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/notifications/MacLocalNotifier.h"
#include "TolvaneMac/notifications/NotificationReplyDialog.h"
#include "TolvaneMac/window/PushCenter.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAbstractButton>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace tolvane {
namespace {

// The hit count of this route is what the tests steer by: open() and arrive() wait for it to rise,
// so a test continues once a poll has reached the server.
const QString kFeedRoute = QStringLiteral("/api/home/notify/feed");
const QString kReplyRoute = QStringLiteral("/api/home/notify/reply");

// Each test calls open() first, then feeds items through arrive() or addItem() and looks at three
// places for the outcome: the fake notifier's list, the visible widgets and the requests the demo
// server received.
class NotificationFeedDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        // Items arrive only when the test adds them.
        qputenv("TOLVANE_HOMESIM_NOTIFY_INTERVAL_MS", "0");
        AppShellTest::SetUp();
        // A switch value left in the preferences would otherwise carry over into this test; the
        // last test turns the switch off and on.
        Preferences().remove(MacLocalNotifier::enabledKey);
        storeDemoSession(false);
        // The test's own posts to the demo server carry this pair, through demoHeaders().
        cookiePair = signInToDemo(QString::fromLatin1(test::kShellDemoPassword));
    }
    void TearDown() override
    {
        // The window was built on a reference to *app, so it goes first.
        window.reset();
        AppShellTest::TearDown();
        // The variable belongs to the whole process, so tests that run later would inherit the
        // setting.
        qunsetenv("TOLVANE_HOMESIM_NOTIFY_INTERVAL_MS");
    }
    void open()
    {
        makeContext();
        TolvaneMacApp::Options options = recordingOptions();
        // The application's own notifier, started by its launch after sign-in.
        options.notifications = true;
        // Both hooks are emptied, so that what the tests observe through app->notifier() is the
        // application's own object.
        options.launch.startNotifier = {};
        options.launch.stopNotifier = {};
        app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(window->tabState());
        // Primed, then held for the next item.
        ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(kFeedRoute) >= 2; }));
        EXPECT_TRUE(app->notifier().running());
    }
    /// Adds one item to the demo feed and waits until the poll has taken it.
    void addItem(const QJsonObject& payload)
    {
        ASSERT_EQ(send("POST", "/api/homesim/notify/item", QJsonDocument(payload).toJson(), demoHeaders()).status, 200);
    }
    // The count is read before the item is posted, so the poll that follows cannot be missed. With
    // 2 hits after open(), the second one held, the item releases that one and the wait ends at
    // hit 3.
    void arrive(const QJsonObject& payload)
    {
        const int polls = server().hitCount(kFeedRoute);
        addItem(payload);
        ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(kFeedRoute) > polls; })) << "the held poll returned";
    }
    HeaderList demoHeaders() const { return {{"Cookie", cookiePair}, {"Content-Type", "application/json"}}; }
    // The title sits under aps.alert and is what raised() later searches for. The id names the
    // session, and the kind decides which actions the notification offers: needs_input gives four,
    // finished gives two.
    static QJsonObject payload(const QString& id, const QString& title, const QString& kind = "needs_input")
    {
        return QJsonObject{{"aps", QJsonObject{{"alert", QJsonObject{{"title", title}, {"body", "Go on?"}}}}},
                           {"machine", "server"},
                           {"cli", "claude"},
                           {"id", id},
                           {"kind", kind}};
    }
    // Gives the first notification with exactly this title, or null. The pointer leads into the
    // fake's own list, so copy what you need before another notification can be added.
    const DesktopNotification* raised(const QString& title) const
    {
        for (const DesktopNotification& n : fake.notifier->notifications)
            if (n.title == title) return &n;
        return nullptr;
    }
    // findChildren searches below each top-level widget and does not return that widget itself; a
    // sheet is found through the window that is its parent. Hidden widgets are skipped, so null
    // means absent or closed, which is how the reply test sees the dialog go away.
    template <class W = QWidget> W* shown(const QString& name) const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    // Lists every reply the server received, refused ones included, so the indexes in the reply
    // test count attempts and not successes.
    QList<QJsonObject> replies()
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& r : server().requestsTo(kReplyRoute)) out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    int reports(const QString& kind)
    {
        int n = 0;
        for (const homesim::SimRequest& r : server().requestsTo("/api/app-log"))
            n += QJsonDocument::fromJson(r.body).object().value("kind").toString() == kind ? 1 : 0;
        return n;
    }
    // Writes a picture only when TOLVANE_SCREENS_DIR is set. Pending events are handled first so
    // that the picture shows the current state, and the whole window around the widget is grabbed.
    void screen(QWidget* widget, const QString& name)
    {
        QApplication::processEvents();
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QDir().mkpath(screens);
        EXPECT_TRUE(widget->window()->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    QByteArray cookiePair;
    std::unique_ptr<MainWindow> window;
};

// The same id goes into the payload and comes back as the last part of the conversation tab's id.
const QString kBackup = QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");
const QString kAudit = QStringLiteral("a7c3e9d2-1f4b-4b8a-b6e0-3c2d1e0f9a88");

} // namespace

TEST_F(NotificationFeedDesktop, AClickOpensTheSessionAndTheSessionInFrontStaysQuietWhileActive)
{
    open();
    EXPECT_TRUE(fake.notifier->notifications.isEmpty()) << "the priming poll raises nothing";
    arrive(payload(kBackup, "Fix the nightly backup job"));
    ASSERT_TRUE(test::waitUntil([&] { return raised("Fix the nightly backup job") != nullptr; }));
    // A copy, because later arrivals change the list that raised() points into.
    const DesktopNotification backup = *raised("Fix the nightly backup job");
    EXPECT_TRUE(backup.key.startsWith("tolvane-feed-"));
    // The first of each pair is the key handed to choose(), the second is the label.
    EXPECT_EQ(backup.actions, (QList<QPair<QString, QString>>{{"default", "Open"}, {"yes", "Yes"}, {"no", "No"}, {"reply", "Reply"}}));

    // Another window in front; the click brings ours forward on the session's tab.
    QWidget other;
    other.show();
    other.activateWindow();
    // Without this wait our window might still be the active one, and the check after the click
    // would pass without the click having done anything.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &other; }));
    fake.notifier->choose(backup.key, "default");
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == window.get(); })) << "the window came forward";
    ASSERT_TRUE(window->tabState()->selected());
    EXPECT_EQ(window->tabState()->selected()->id(), "conversation/server|claude|" + kBackup);
    EXPECT_EQ(window->tabState()->selected()->sessionTarget()->title, "Fix the nightly backup job");
    EXPECT_FALSE(app->pushCenter().pendingOpen()) << "taken by the window";

    // The application is active with that session in front: its notices stay quiet, others show.
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    // The order matters: the quiet item goes first and the audit second. Once the audit has been
    // raised, the missing backup notice means it was held back and not merely late.
    arrive(payload(kBackup, "Backup again"));
    arrive(payload(kAudit, "Nightly dependency audit", "finished"));
    ASSERT_TRUE(test::waitUntil([&] { return raised("Nightly dependency audit") != nullptr; }));
    EXPECT_FALSE(raised("Backup again")) << "the session in front is not notified while active";
    EXPECT_EQ(raised("Nightly dependency audit")->actions.size(), 2) << "a finished session offers Open and Reply";
}

TEST_F(NotificationFeedDesktop, ReplyAndYesAnswerTheSession)
{
    open();
    arrive(payload(kAudit, "Nightly dependency audit"));
    ASSERT_TRUE(test::waitUntil([&] { return raised("Nightly dependency audit") != nullptr; }));
    // One key serves both choices below: the notification still takes "reply" after "yes" was
    // chosen.
    const QString key = raised("Nightly dependency audit")->key;

    fake.notifier->choose(key, "yes");
    ASSERT_TRUE(test::waitUntil([&] { return replies().size() == 1; }));
    EXPECT_EQ(replies()[0].value("action"), "yes");
    EXPECT_FALSE(replies()[0].contains("text"));
    EXPECT_FALSE(shown("notification-reply")) << "Yes needs no dialog";

    fake.notifier->choose(key, "reply");
    ASSERT_TRUE(test::waitUntil([&] { return shown("notification-reply") != nullptr; }));
    ASSERT_TRUE(shown<SheetWindow>("notification-reply-sheet"));
    EXPECT_EQ(shown<SheetWindow>("notification-reply-sheet")->parentWidget(), window.get()) << "over the main window";
    auto* field = shown<QLineEdit>("notification-reply-field");
    auto* sendButton = shown<QAbstractButton>("notification-reply-send");
    ASSERT_TRUE(field && sendButton);
    EXPECT_EQ(field->placeholderText(), "Message the session…");
    EXPECT_EQ(shown<QLabel>("notification-reply-title")->text(), "Reply to Nightly dependency audit");
    EXPECT_FALSE(sendButton->isEnabled()) << "a blank reply sends nothing";
    // Three spaces count as blank for the button, yet the spaces around a real reply are kept, as
    // the checks on the field and on the sent text show.
    QTest::keyClicks(field, "   ");
    EXPECT_FALSE(sendButton->isEnabled());
    field->clear();

    // Refused: the notice, one report, and the dialog keeps the text.
    ASSERT_EQ(send("POST", "/api/homesim/notify/reply-script", R"({"answer":"refused"})", demoHeaders()).status, 200);
    QTest::keyClicks(field, " bump both, then rerun ");
    screen(field, "notification-feed-reply");
    QTest::mouseClick(sendButton, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return shown("notification-reply-error") != nullptr; }));
    EXPECT_EQ(shown<QLabel>("notification-reply-error")->text(), "The session is not waiting for an answer.");
    EXPECT_EQ(field->text(), " bump both, then rerun ");
    // The report travels in a request of its own, so it is waited for separately from the error
    // label.
    EXPECT_TRUE(test::waitUntil([&] { return reports("notification_reply_error") == 1; }));
    // The failure is raised as a notification too, with its own title and key prefix, apart from
    // those of feed items.
    const DesktopNotification* notice = raised("Couldn't send your reply to Nightly dependency audit");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->key.startsWith("push-reply-error-"));

    // Sent as typed: the dialog closes.
    QTest::mouseClick(sendButton, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return shown("notification-reply") == nullptr; }));
    // Three attempts by now: "yes" at index 0, the refused reply at 1 and the accepted one at 2.
    // The scripted refusal covered one reply only.
    ASSERT_EQ(replies().size(), 3);
    EXPECT_EQ(replies()[2].value("action"), "reply");
    EXPECT_EQ(replies()[2].value("text"), " bump both, then rerun ");
    EXPECT_EQ(replies()[2].value("id"), kAudit);
    // Still one report: the accepted reply added none.
    EXPECT_EQ(reports("notification_reply_error"), 1);
}

TEST_F(NotificationFeedDesktop, SigningOutOrTheSwitchStopsThePoll)
{
    open();
    app->notifier().setEnabled(false);
    EXPECT_FALSE(app->notifier().running());
    const int polls = server().hitCount(kFeedRoute);
    // Not arrive(), which waits for another poll and would fail here, where none may come.
    addItem(payload(kAudit, "Nightly dependency audit"));
    // The condition is never true, so this lets the full 300 ms pass; the result is ignored on
    // purpose.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(server().hitCount(kFeedRoute), polls) << "no poll after the switch went off";
    EXPECT_TRUE(fake.notifier->notifications.isEmpty());
    app->notifier().setEnabled(true);
    // Two more hits are needed: if polls was 2, the third primes and takes in the waiting item
    // silently, and the fourth shows that priming is over. Only then does the empty list below
    // prove anything.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(kFeedRoute) >= polls + 2; })) << "primed again, then held";
    EXPECT_TRUE(fake.notifier->notifications.isEmpty()) << "what arrived while off is not shown";

    // The switch is on again and polling has resumed, so the stop that follows comes from signing
    // out alone.
    app->setStoredSignedOut(true);
    ASSERT_TRUE(test::waitUntil([&] { return !app->notifier().running(); })) << "signing out stops it";
}
} // namespace tolvane
