// The main window against the stand-in server: signed out it shows the
// sign-in screen and the tray says "Signed out"; signing in swaps the screen
// for the main window; remembering decides what survives a restart; a refused
// keychain write shows its notice and swaps 2 s later on the manual clock.
#include "TolvaneKit/components/filterable/FilterableMenuAction.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/rail/RailAccountFooter.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/signin/MacSignInView.h"
#include "TolvaneMac/tray/MenuBarContent.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

using namespace tolvane;

namespace {

class SignInSwitchTest : public test::AppShellTest {
protected:
    MacSignInView* signIn(MainWindow& window) { return window.findChild<MacSignInView*>("sign-in-view"); }
    bool showsMainContent(MainWindow& window)
    {
        return window.findChild<QWidget*>("signed-in-content") != nullptr && signIn(window) == nullptr;
    }
    QStringList trayItems()
    {
        QStringList out;
        if (!fake.tray->menu) return out;
        for (QAction* action : fake.tray->menu->actions())
            if (!action->isSeparator()) out.append(action->text());
        return out;
    }
    /// Types into the sign-in screen and presses the button.
    void submit(MainWindow& window, const QString& name, const QString& password, bool remember = true)
    {
        MacSignInView* view = signIn(window);
        ASSERT_NE(view, nullptr);
        view->findChild<QLineEdit*>("sign-in-name")->setText(name);
        view->findChild<QLineEdit*>("sign-in-password")->setText(password);
        view->findChild<QCheckBox*>("sign-in-remember")->setChecked(remember);
        QAbstractButton* button = view->findChild<QAbstractButton*>("sign-in-button");
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }
};

TEST_F(SignInSwitchTest, SignedOutWithoutCookieOrWithTheFlagShowsSignInAndTraySignedOut)
{
    {
        MainWindow window(makeApp());
        window.show();
        EXPECT_TRUE(app->signedOut());
        EXPECT_NE(signIn(window), nullptr);
        EXPECT_EQ(trayItems(), QStringList{"Signed out"});
        EXPECT_EQ(fake.tray->toolTip, "Tolvane");
        EXPECT_TRUE(window.windowTitle().startsWith("Tolvane Desktop · "));
        EXPECT_EQ(window.size(), QSize(1150, 760));
    }
    // A stored cookie does not win over the flag.
    storeDemoSession(true);
    Preferences().setValue(FleetAPI::signedOutKey, true);
    restartProcess();
    MainWindow window(makeApp());
    window.show();
    EXPECT_TRUE(app->signedOut());
    EXPECT_NE(signIn(window), nullptr);
    EXPECT_EQ(trayItems(), QStringList{"Signed out"});
}

TEST_F(SignInSwitchTest, DemoPasswordSwapsToTheMainWindowAndRememberSurvivesARestart)
{
    {
        MainWindow window(makeApp());
        window.show();
        EXPECT_EQ(record->notifierStops, 1);
        EXPECT_EQ(record->monitorInstalls, 1);
        EXPECT_EQ(record->reporterStarts, 1);
        QSignalSpy changed(app.get(), &TolvaneMacApp::signedOutChanged);
        submit(window, "  owner  ", test::kShellDemoPassword, true);
        ASSERT_TRUE(test::waitUntil([&] { return showsMainContent(window); }));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_FALSE(app->signedOut());
        EXPECT_FALSE(Preferences().boolean(FleetAPI::signedOutKey, true));
        // The name was trimmed, the password sent as typed.
        const auto logins = server().requestsTo("/api/auth/login");
        ASSERT_EQ(logins.size(), 1);
        EXPECT_EQ(logins.first().json().toObject().value("user").toString(), "owner");
        // The tray now shows the signed-in menu, and the launch task ran again with the poll.
        EXPECT_EQ(fake.tray->menu, window.menuBarContent().menu());
        EXPECT_EQ(trayItems().first(), MenuBarContent::caption());
        EXPECT_TRUE(app->store().hasTimer());
        EXPECT_EQ(record->notifierStarts, 1);
        EXPECT_EQ(record->reporterStarts, 2);
        EXPECT_EQ(record->monitorInstalls, 1);
        // The profile of the signed-in owner was read and its account adopted.
        ASSERT_TRUE(test::waitUntil([&] { return app->accountProfile().account().has_value(); }));
        EXPECT_EQ(*app->accountProfile().account(), "owner");
        EXPECT_EQ(record->adopted, QStringList{"owner"});
    }
    restartProcess();
    MainWindow again(makeApp());
    again.show();
    EXPECT_FALSE(app->signedOut());
    EXPECT_TRUE(showsMainContent(again));
}

TEST_F(SignInSwitchTest, RememberOffLastsOnlyForThisRun)
{
    {
        MainWindow window(makeApp());
        window.show();
        submit(window, "owner", test::kShellDemoPassword, false);
        ASSERT_TRUE(test::waitUntil([&] { return showsMainContent(window); }));
        EXPECT_FALSE(Preferences().boolean("tolvane.rememberDevice", true));
    }
    restartProcess();
    MainWindow again(makeApp());
    again.show();
    EXPECT_TRUE(app->signedOut());
    EXPECT_NE(signIn(again), nullptr);
}

TEST_F(SignInSwitchTest, RefusedKeychainWriteShowsTheNoticeThenSwapsAfterTwoSeconds)
{
    KeychainBacking::setSystem(std::make_shared<test::RefusingKeychain>());
    MainWindow window(makeApp());
    window.show();
    MacSignInView* view = signIn(window);
    submit(window, "owner", test::kShellDemoPassword, true);
    ASSERT_TRUE(test::waitUntil([&] { return view->error().has_value(); }));
    EXPECT_EQ(*view->error(), MacSignInView::keychainNoticeText());
    EXPECT_TRUE(view->findChild<QLineEdit*>("sign-in-password")->text().isEmpty());
    EXPECT_TRUE(view->busy());
    // The cookie is stored for this run and the flag cleared, but the window keeps the notice up for 2 s.
    clock.advance(1999);
    QCoreApplication::processEvents();
    EXPECT_EQ(signIn(window), view);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return showsMainContent(window); }));
    EXPECT_FALSE(app->signedOut());
}

// One sentence under the form for each failure; the address is checked before anything is sent.
TEST_F(SignInSwitchTest, FailuresReadAsOneSentence)
{
    MainWindow window(makeApp());
    window.show();
    MacSignInView* view = signIn(window);
    auto* address = view->findChild<QLineEdit*>("sign-in-server-url");
    const auto attempt = [&](const QString& server, const QString& password) -> QString {
        address->setText(server);
        view->findChild<QLineEdit*>("sign-in-name")->setText("owner");
        view->findChild<QLineEdit*>("sign-in-password")->setText(password);
        view->signIn();
        if (!test::waitUntil([&] { return !view->busy(); })) return "still busy";
        return view->error().value_or("no error");
    };

    EXPECT_EQ(attempt(" http://bad host", "pw"), "Invalid server URL:  http://bad host");
    EXPECT_EQ(attempt("ftp://example.com", "pw"), "Invalid server URL: ftp://example.com");
    EXPECT_EQ(attempt("http://example.com", "pw"), MacSignInView::plainHttpText());
    EXPECT_EQ(server().hitCount("/api/auth/login"), 0);

    const QString base = "  " + baseUrl().toString() + " ";
    EXPECT_EQ(attempt(base, "wrong"), "The user name or password was not accepted.");
    server().script("POST", "/api/auth/login", homesim::SimResponse::error(500, "boom"));
    EXPECT_EQ(attempt(base, "pw"), "Sign in failed (HTTP 500).");
    server().script("POST", "/api/auth/login",
                    homesim::SimResponse::json(QJsonObject{{"error", "Too many sign-in attempts. Try again later."}}, 429));
    EXPECT_EQ(attempt(base, "pw"), "Too many sign-in attempts. Try again later.");
    // For review: the sentence under the form, shown whole.
    QDir().mkpath(QCoreApplication::applicationDirPath() + "/snapshots");
    window.grab().save(QCoreApplication::applicationDirPath() + "/snapshots/sign-in-error.png");
    EXPECT_GE(view->findChild<QLabel*>("sign-in-error")->height(),
              view->findChild<QLabel*>("sign-in-error")->heightForWidth(view->findChild<QLabel*>("sign-in-error")->width()));
    server().script("POST", "/api/auth/login",
                    homesim::SimResponse::json(QJsonObject{{"error", "This account is locked."}}, 403));
    EXPECT_EQ(attempt(base, "pw"), "This account is locked.");
    EXPECT_EQ(server().hitCount("/api/auth/login"), 4);
    // The name and password stay as typed after a failure.
    EXPECT_EQ(view->findChild<QLineEdit*>("sign-in-password")->text(), "pw");
    EXPECT_EQ(view->findChild<QLineEdit*>("sign-in-name")->text(), "owner");

    // Nothing listens on the port of a closed server.
    const QString closed = baseUrl().toString();
    server().close();
    EXPECT_TRUE(attempt(closed, "pw").startsWith("Could not reach server: "));
    EXPECT_TRUE(app->signedOut());
}

TEST_F(SignInSwitchTest, ButtonStaysDisabledForABlankNameOrAnEmptyPassword)
{
    MainWindow window(makeApp());
    window.show();
    MacSignInView* view = signIn(window);
    auto* name = view->findChild<QLineEdit*>("sign-in-name");
    auto* password = view->findChild<QLineEdit*>("sign-in-password");
    auto* button = view->findChild<QAbstractButton*>("sign-in-button");
    EXPECT_TRUE(name->hasFocus() || !window.isActiveWindow());
    EXPECT_FALSE(button->isEnabled());
    name->setText(" \t ");
    password->setText("pw");
    EXPECT_FALSE(button->isEnabled());
    name->setText("owner");
    EXPECT_TRUE(button->isEnabled());
    password->clear();
    EXPECT_FALSE(button->isEnabled());
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_FALSE(view->busy());
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount("/api/auth/login"), 0);
    // The address field writes the setting at every edit, before any sign-in.
    view->findChild<QToolButton*>("sign-in-advanced")->click();
    auto* address = view->findChild<QLineEdit*>("sign-in-server-url");
    EXPECT_TRUE(address->isVisible());
    QTest::keyClicks(address, "/x");
    EXPECT_TRUE(Preferences().string(ServerConfig::baseURLDefaultsKey).value_or("").endsWith("/x"));
}

// The owner signs in to one server, signs out from the rail's account menu,
// types another server's address on the sign-in screen and signs in there
// without a restart: from then on every client (error reports, the machine
// list, the rail, the profile) goes to the second server, and the first never
// receives a request carrying the second's cookie.
TEST_F(SignInSwitchTest, AfterSwitchingServersTheFirstNeverSeesTheSecondsCookie)
{
    homesim::HomeServer second;
    ASSERT_TRUE(second.listen(QHostAddress::LocalHost, 0));
    homesim::DemoFleet(QString::fromLatin1(test::kShellDemoPassword)).install(second);

    MainWindow window(makeApp());
    window.show();
    submit(window, "owner", test::kShellDemoPassword, false);
    ASSERT_TRUE(test::waitUntil([&] { return showsMainContent(window); }));
    test::runTask(context->errors().report("first", "test", "a report while on the first server"));
    ASSERT_TRUE(test::waitUntil([&] { return !server().requestsTo("/api/app-log").isEmpty(); }));

    // Sign out through the account menu of the rail.
    auto* footer = window.findChild<RailAccountFooter*>();
    ASSERT_NE(footer, nullptr);
    for (const FilterableMenuAction& action : footer->accountMenuActions())
        if (action.id == "sign-out") action.action();
    ASSERT_TRUE(test::waitUntil([&] { return signIn(window) != nullptr; }));

    // The second server's address, typed into the sign-in screen.
    MacSignInView* view = signIn(window);
    view->findChild<QToolButton*>("sign-in-advanced")->click();
    auto* address = view->findChild<QLineEdit*>("sign-in-server-url");
    address->selectAll();
    QTest::keyClicks(address, second.baseUrl().toString());
    submit(window, "owner", test::kShellDemoPassword, false);
    ASSERT_TRUE(test::waitUntil([&] { return showsMainContent(window); }));
    ASSERT_EQ(second.requestsTo("/api/auth/login").size(), 1);
    const std::optional<QString> signedIn = SessionCookieCache::read();
    ASSERT_TRUE(signedIn.has_value());
    const QByteArray cookie = "cli_session=" + signedIn->toUtf8();

    // What the app does on its own, and what its stores send through the context.
    test::runTask(context->errors().report("second", "test", "a report after the switch"));
    test::runTask(context->machines().refresh());
    test::waitUntil([] { return false; }, std::chrono::milliseconds(500)); // the rail and profile loads
    const auto carries = [&](const homesim::SimRequest& r) { return r.header("Cookie").contains(cookie); };
    const QList<homesim::SimRequest> onSecond = second.requests();
    EXPECT_TRUE(std::any_of(onSecond.begin(), onSecond.end(),
                            [&](const auto& r) { return r.path == "/api/app-log" && carries(r); }));
    EXPECT_TRUE(std::any_of(onSecond.begin(), onSecond.end(),
                            [&](const auto& r) { return r.path == "/api/home/machines" && carries(r); }));
    for (const homesim::SimRequest& r : server().requests())
        EXPECT_FALSE(carries(r)) << r.method.toStdString() << " " << r.path.toStdString();
    second.close();
}

// Sign-out through FleetAPI (its own write of the flag) returns to the sign-in
// screen, stops the poll, empties the lists and clears the copies.
TEST_F(SignInSwitchTest, SignOutReturnsToSignInAndStopsThePoll)
{
    storeDemoSession(true);
    MainWindow window(makeApp());
    window.show();
    ASSERT_TRUE(showsMainContent(window));
    EXPECT_TRUE(app->store().hasTimer());
    app->store().setSessions({LocalSession{"claude-1", "claude", "1", {}, false, std::nullopt}});
    FleetAPI::clearSession();
    ASSERT_TRUE(test::waitUntil([&] { return signIn(window) != nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(app->signedOut());
    EXPECT_FALSE(app->store().hasTimer());
    EXPECT_TRUE(app->store().sessions().isEmpty());
    EXPECT_EQ(record->signedOutCleanups, 1);
    EXPECT_GE(record->prefetchStops, 1);
    EXPECT_EQ(trayItems(), QStringList{"Signed out"});
}

// When the server ends the session (a refused request), the sign-in screen
// says why; after the owner's own sign-out, or once signed in again, it does not.
TEST_F(SignInSwitchTest, ASessionTheServerEndedSaysSoOnTheSignInScreen)
{
    storeDemoSession(true);
    MainWindow window(makeApp());
    window.show();
    ASSERT_TRUE(showsMainContent(window));
    server().script("GET", "/api/home/machines", homesim::SimResponse::error(401, "unauthorized"));
    try {
        test::runTask(context->machines().refresh());
    } catch (...) {
        // The refusal itself is the store's to report; the screen is what matters here.
    }
    ASSERT_TRUE(test::waitUntil([&] { return signIn(window) != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return signIn(window)->isVisible(); }));
    EXPECT_EQ(signIn(window)->error(), MacSignInView::sessionEndedText());
    auto* shown = signIn(window)->findChild<QLabel*>("sign-in-error");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "Your session ended; sign in again.");
    EXPECT_TRUE(shown->isVisibleTo(&window));

    // Signed in again, then out by the owner: no such sentence.
    submit(window, "owner", test::kShellDemoPassword, true);
    ASSERT_TRUE(test::waitUntil([&] { return showsMainContent(window); }));
    FleetAPI::signOut();
    ASSERT_TRUE(test::waitUntil([&] { return signIn(window) != nullptr && signIn(window)->isVisible(); }));
    EXPECT_EQ(signIn(window)->error(), std::nullopt);
}

// The signed-in content a sign-out takes down waits for its deferred deletion
// hidden, and goes with the window at the latest: left pending, it outlived
// the window and the application, and its own teardown then read the freed
// application.
TEST_F(SignInSwitchTest, ContentASignOutTookDownGoesWithTheWindow)
{
    storeDemoSession(true);
    QPointer<QWidget> content;
    QPointer<FleetSidebar> rail;
    {
        MainWindow window(makeApp());
        window.show();
        ASSERT_TRUE(showsMainContent(window));
        content = window.centralWidget();
        rail = window.fleetSidebar();
        ASSERT_TRUE(content && rail);
        FleetAPI::signOut();
        ASSERT_TRUE(test::waitUntil([&] { return signIn(window) != nullptr && signIn(window)->isVisible(); }));
        ASSERT_TRUE(content) << "still waiting for its deferred deletion";
        EXPECT_FALSE(content->isVisible());
    }
    EXPECT_TRUE(content.isNull());
    EXPECT_TRUE(rail.isNull());
}

// A change of the profile's account: the old one is left, the new one adopted
// (by the on-disk copies too); the profile's appearance reaches the window's.
TEST_F(SignInSwitchTest, AccountSwitchLeavesTheOldAccountAndAdoptsTheNewOne)
{
    const auto profile = [](const QString& account, const QString& appearance) {
        return QJsonObject{{"ok", true},
                           {"profile", QJsonObject{{"account", account}, {"displayName", "Owner"}, {"appearance", appearance}, {"revision", 1}}},
                           {"changed", "profile"},
                           {"machineRevision", 1}};
    };
    server().routeJson("GET", "/api/home/account-profile", profile("acct-a", "dark"));
    storeDemoSession(true);
    MainWindow window(makeApp());
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return app->accountProfile().account() == std::optional<QString>("acct-a"); }));
    EXPECT_EQ(record->adopted, QStringList{"acct-a"});
    EXPECT_TRUE(record->left.isEmpty());
    EXPECT_EQ(appearance.accountScheme(), ColorScheme::dark);
    EXPECT_EQ(record->prefetchAdopted, QStringList{"acct-a"});

    server().routeJson("GET", "/api/home/account-profile", profile("acct-b", "light"));
    test::runTask(app->accountProfile().refresh());
    EXPECT_EQ(record->left, QStringList{"acct-a"});
    EXPECT_EQ(record->adopted, (QStringList{"acct-a", "acct-b"}));
    EXPECT_EQ(appearance.accountScheme(), ColorScheme::light);
    EXPECT_EQ(record->prefetchAdopted, (QStringList{"acct-a", "acct-b"}));

    // From an account to none: only the leaving.
    app->accountProfile().clear();
    EXPECT_EQ(record->left, (QStringList{"acct-a", "acct-b"}));
    EXPECT_EQ(record->adopted.size(), 2);
    EXPECT_EQ(record->prefetchAdopted.size(), 2);
}

} // namespace
