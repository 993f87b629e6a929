// The account profile through the main window against the demo fleet: the
// watch follows the server while signed in (a change from another device
// recolours the window within the hold), stops and empties at sign-out, reads
// afresh at sign-in, never runs with a profile fixture flag; the appearance
// switch of Settings › General › Profile & appearance recolours at once.
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/stores/account/AccountProfileRoot.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/views/account/AppearanceSettingsView.h"
#include "TolvaneKit/views/account/ProfileSettingsView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/signin/MacSignInView.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

using namespace tolvane;

namespace {

class AccountProfileDesktopTest : public test::AppShellTest {
protected:
    void TearDown() override
    {
        // The window was built on the application, which the base TearDown destroys before the
        // context, so the window has to go first.
        window.reset();
        AppShellTest::TearDown();
    }
    MainWindow& openWindow(QStringList arguments = {})
    {
        // makeApp would make a missing context itself; making it here leaves a moment to subscribe
        // before the application exists, so the first announcement is counted too.
        makeContext();
        context->notifications().observe(AccountProfileStore::machineDisplayChangedNotification(), &context->notifications(),
                                         [this](const QVariant&) { ++notices; });
        makeApp(std::move(arguments));
        window = std::make_unique<MainWindow>(*app);
        window->resize(1150, 760);
        window->show();
        return *window;
    }
    // Filters by method because the appearance switch sends its PUT to the same path. The server's
    // order is kept, which callers using first(), last() or an index rely on.
    QList<homesim::SimRequest> profileReads()
    {
        QList<homesim::SimRequest> out;
        for (const homesim::SimRequest& r : server().requestsTo("/api/home/account-profile"))
            if (r.method == "GET") out.append(r);
        return out;
    }
    // Looks only at the newest read, so it stays true after a hold was answered or cancelled,
    // until another read is logged.
    bool holding()
    {
        const QList<homesim::SimRequest> reads = profileReads();
        return !reads.isEmpty() && reads.last().queryValue("wait") == "1";
    }
    // Posts past the application's profile store, which can then learn of the change only through
    // its watch. Returns void because gtest's ASSERT macros need that.
    void scriptElsewhere(const QJsonObject& body)
    {
        const Reply reply = send("POST", "/api/homesim/account-profile/script", QJsonDocument(body).toJson(QJsonDocument::Compact),
                                 {{"Content-Type", "application/json"}});
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    }
    std::unique_ptr<MainWindow> window;
    // Starts at 0 in each test, since gtest makes a new fixture object every time, and keeps
    // counting across a sign-out.
    int notices = 0;
};

TEST_F(AccountProfileDesktopTest, AChangeFromAnotherDeviceRecoloursTheWindowWithinTheHold)
{
    storeDemoSession(true);
    openWindow();
    // Scripted before the held read is out, the change could be picked up by the plain first read
    // and prove nothing about the hold.
    ASSERT_TRUE(test::waitUntil([&] { return app->profileRoot().watching() && holding(); }));
    EXPECT_EQ(profileReads().first().rawPathAndQuery, "/api/home/account-profile");
    EXPECT_EQ(notices, 1); // the demo's first machine revision
    EXPECT_NE(appearance.scheme(), ColorScheme::unknown);

    // Two looks in turn, so whichever scheme the demo opens with, at least one round must change
    // it: from dark, the first round passes at once and the light round is the proof.
    for (const char* look : {"dark", "light"}) {
        scriptElsewhere(QJsonObject{{"profile", QJsonObject{{"appearance", look}}}});
        // The QByteArray makes this a comparison of text; two plain char pointers would compare
        // addresses.
        const ColorScheme wanted = QByteArray(look) == "dark" ? ColorScheme::dark : ColorScheme::light;
        // Answered by the held read, long before the demo's 25 second hold ends.
        ASSERT_TRUE(test::waitUntil([&] { return appearance.scheme() == wanted; }, std::chrono::seconds(3))) << look;
        EXPECT_EQ(appearance.accountScheme(), wanted);
    }
    scriptElsewhere(QJsonObject{{"machines", true}});
    // One notice from the start plus this one makes 2. Had both looks above raised one as well,
    // the count would pass 2 and the wait would run out.
    ASSERT_TRUE(test::waitUntil([&] { return notices == 2; }, std::chrono::seconds(3)));
}

TEST_F(AccountProfileDesktopTest, SignOutMidHoldStopsAndEmptiesSignInReadsAfresh)
{
    storeDemoSession(true);
    MainWindow& shown = openWindow();
    // The held read gives sign-out a request to cut off, and the loaded profile gives the checks
    // below something to see emptied.
    ASSERT_TRUE(test::waitUntil([&] { return holding() && app->accountProfile().profile().has_value(); }));
    EXPECT_EQ(notices, 1);

    FleetAPI::signOut();
    ASSERT_TRUE(test::waitUntil([&] { return !app->profileRoot().watching(); }));
    EXPECT_FALSE(app->accountProfile().profile());
    EXPECT_FALSE(app->accountProfile().error()); // the cancelled hold left no error
    EXPECT_EQ(app->accountProfile().machineRevision(), 0);
    // Used twice: as the count that must not grow while signed out, and later as the index of the
    // first read after signing in.
    const qsizetype readsSignedOut = profileReads().size();
    // Anything due on the manual clock within 30 seconds comes due now; the wait after it gives
    // such a request real time to reach the server.
    clock.advance(30'000);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(profileReads().size(), readsSignedOut);

    // Signing in through the sign-in screen reads afresh and announces the machines again.
    MacSignInView* signIn = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (signIn = shown.findChild<MacSignInView*>("sign-in-view")) != nullptr; }));
    signIn->findChild<QLineEdit*>("sign-in-name")->setText("owner");
    signIn->findChild<QLineEdit*>("sign-in-password")->setText(test::kShellDemoPassword);
    signIn->findChild<QCheckBox*>("sign-in-remember")->setChecked(true);
    signIn->findChild<QAbstractButton*>("sign-in-button")->click();
    // holding() alone could still be true from the read before sign-out. The profile was emptied
    // then, so its return shows that a new read was answered.
    ASSERT_TRUE(test::waitUntil([&] { return app->accountProfile().profile().has_value() && holding(); }));
    // With 2 reads before sign-out, at indexes 0 and 1, index 2 is the first new one; it must
    // carry no wait parameter.
    EXPECT_EQ(profileReads()[readsSignedOut].rawPathAndQuery, "/api/home/account-profile");
    EXPECT_EQ(notices, 2);
}

TEST_F(AccountProfileDesktopTest, APagesFixtureRunNeverReadsTheProfile)
{
    // The session is stored as in the other tests, so the fixture flag is what keeps the reads at
    // zero.
    storeDemoSession(true);
    openWindow({QStringLiteral("--pages-fixture")});
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(server().hitCount("/api/home/account-profile"), 0);
    EXPECT_FALSE(app->profileRoot().watching());
}

TEST_F(AccountProfileDesktopTest, DarkModeInSettingsWritesDarkAndTheWindowFollowsAtOnce)
{
    storeDemoSession(true);
    MainWindow& shown = openWindow();
    ASSERT_TRUE(test::waitUntil([&] { return app->accountProfile().profile().has_value(); }));
    shown.openSettings();
    ASSERT_TRUE(test::openSettingsTab(shown.settingsWindow(), "general", "profile"));
    auto* profile = shown.settingsWindow()->findChild<ProfileSettingsView*>();
    auto* look = shown.settingsWindow()->findChild<AppearanceSettingsView*>();
    ASSERT_TRUE(profile && look);
    ASSERT_TRUE(test::waitUntil([&] { return profile->loaded(); }));
    EXPECT_EQ(profile->accountText(), "owner");

    // From light: the switch turns the window dark before the server answers.
    if (look->showsDark()) {
        // A demo that opens dark is first switched to light. Waiting for that save keeps its PUT
        // apart from the one under test.
        look->toggle()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !app->accountProfile().saving(); }));
    }
    ASSERT_FALSE(look->showsDark());
    look->toggle()->click();
    // Read straight after the click with no wait between, so the colour cannot have come from the
    // server's answer.
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);
    ASSERT_TRUE(test::waitUntil([&] { return !app->accountProfile().saving(); }));
    QJsonObject lastPut;
    for (const homesim::SimRequest& r : server().requestsTo("/api/home/account-profile"))
        if (r.method == "PUT") lastPut = QJsonDocument::fromJson(r.body).object();
    // Compares the whole object: the write names the appearance and no other profile field.
    EXPECT_EQ(lastPut, (QJsonObject{{"appearance", "dark"}}));
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);
    EXPECT_TRUE(look->showsDark());
}

} // namespace
