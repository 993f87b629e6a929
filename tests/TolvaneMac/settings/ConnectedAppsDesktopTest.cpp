// "Connected apps" through the main window against the demo fleet: Settings
// › Connections › "Google connections" on a fresh server, the Google sign-in
// in the system browser finished by a second process's
// `tolvane-desktop --open-url` return link, "Cancel sign-in", and the
// connected demo account's rows.
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/views/connections/GoogleCloudCodeField.h"
#include "TolvaneKit/platform/linux/LocalSocketSingleInstance.h"
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"
#include "TolvaneKit/web/connections/GoogleWebAuthSession.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace tolvane {
namespace {

// Runs the Google pages of Settings with a recording URL opener in place of a real browser. The
// tests put the simulated server into a given state, open the window, click through the page and
// compare request counts taken before and after an action. A sign-in starts with a request for
// this address, stays pending in the fixture's session, and ends through a return link or a
// cancel. Server state and scripted routes are set before open(), since that already makes the
// first reads; later changes need a refresh.
const QString kAppsDesktopAuth = QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth?state=desktop");

class ConnectedAppsDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
    }
    // GoogleWebAuth keeps its opener and session in static state, and the session it was given is
    // a member of this fixture. Both are cleared here so that no later test meets a pointer to a
    // destroyed object. The pending sign-in is cancelled first, while the window is still there.
    void TearDown() override
    {
        session.cancel();
        GoogleWebAuth::setBrowserOpener(nullptr);
        GoogleWebAuth::provide(nullptr);
        window.reset();
        AppShellTest::TearDown();
    }
    // A given instance must be put into the context before the app is built from it; null leaves
    // the platform's own in place. The function returns only after the first Google Cloud status
    // request, so that tests can take their base counts afterwards.
    void open(std::unique_ptr<SingleInstance> instance = nullptr)
    {
        makeContext();
        if (instance) context->platform().singleInstance = std::move(instance);
        // As main does outside the demo profile: sign-in in the system browser.
        GoogleWebAuth::setBrowserOpener(fake.urlOpener);
        GoogleWebAuth::provide(&session);
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        window->openSettings();
        ASSERT_TRUE(window->settingsWindow());
        ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "connections", "google"));
        ASSERT_TRUE(test::clickShownSettingsButton(window->settingsWindow(), "settings-google-connections"));
        ASSERT_TRUE(test::waitUntil([&] { return shown("google-sign-in-section") != nullptr; }));
        ASSERT_TRUE(test::waitUntil([&] { return requests("/api/home/google-cloud/status") > 0; }));
    }
    // Looks through every top-level widget, as Settings is a window of its own. Null means that
    // nothing visible has this name and type.
    template <class W = QWidget> W* shown(const QString& name) const
    {
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            for (W* widget : top->findChildren<W*>(name))
                if (widget->isVisible()) return widget;
        return nullptr;
    }
    // The empty string stands both for a label that isn't shown and for one without text. Tests
    // that need a message therefore wait for its words or for a text that isn't empty.
    QString line(const QString& name) const
    {
        auto* l = shown<SymbolLabel>(name);
        return l ? l->text() : QString();
    }
    // Waits until the widget is shown, not until it is enabled. Where a button is disabled during
    // a request, the test has to wait for that itself before it calls this.
    void click(const QString& name)
    {
        QWidget* w = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (w = shown(name)) != nullptr; })) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    }
    int requests(const QString& path) { return int(server().requestsTo(path).size()); }
    /// The start route answers a secure Google address, as a real server does.
    void answerStartWithGoogle()
    {
        server().routeJson("POST", "/api/connections/google/start", QJsonObject{{"ok", true}, {"authUrl", kAppsDesktopAuth}});
    }

    // Owned by the fixture so that tests can ask isPending() directly; open() hands its address to
    // GoogleWebAuth.
    GoogleWebAuthSession session;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(ConnectedAppsDesktop, AFreshServerSavesTheClientAndASecondProcessFinishesTheBrowserSignIn)
{
    // The route that empties the connections is called with a signed-in cookie, and before open(),
    // so the page's first read already finds no account.
    const QByteArray cookie = signInToDemo(QString::fromLatin1(test::kShellDemoPassword));
    ASSERT_EQ(send("POST", QStringLiteral("/api/homesim/connections/fresh"), "{}",
                   {{"Cookie", cookie}, {"Content-Type", "application/json"}})
                  .status,
              200);
    answerStartWithGoogle();
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The socket lies in a temporary directory, so a copy of the app that is already running can't
    // receive the link. The second process gets the same directory through XDG_RUNTIME_DIR, and
    // the file name must be the one it looks for there.
    auto instance = std::make_unique<LocalSocketSingleInstance>(QDir(runtime.path()).filePath("tolvane-desktop.sock"));
    ASSERT_TRUE(instance->listen());
    open(std::move(instance));

    EXPECT_EQ(shown("google-section"), nullptr);
    // With no client saved, the connect button is replaced by this disabled one, which tells the
    // user what is missing.
    auto* addClient = shown("google-add-client-first-button");
    ASSERT_TRUE(addClient);
    EXPECT_FALSE(addClient->isEnabled());

    auto* id = shown<QLineEdit>("google-client-id-field");
    auto* secret = shown<QLineEdit>("google-client-secret-field");
    ASSERT_TRUE(id && secret);
    QTest::keyClicks(id, "418277065930-fresh.apps.googleusercontent.com");
    QTest::keyClicks(secret, "fresh-secret");
    click("google-save-client-button");
    ASSERT_TRUE(test::waitUntil([&] { return shown("google-client-saved") != nullptr; }));
    // Both fields are emptied once the client is saved, so the secret doesn't stay in the form.
    EXPECT_TRUE(id->text().isEmpty());
    EXPECT_TRUE(secret->text().isEmpty());

    // The first two clicks leave no service chosen, which swaps the connect button for a disabled
    // hint. The third turns Drive on again, so the sign-in below can start with Drive but without
    // Cloud.
    shown<AccentSwitch>("google-include-drive")->click();
    shown<AccentSwitch>("google-include-cloud")->click();
    ASSERT_TRUE(shown("google-select-service-first-button"));
    EXPECT_FALSE(shown("google-select-service-first-button")->isEnabled());
    shown<AccentSwitch>("google-include-drive")->click();

    // Both counts are taken just before the sign-in, so any growth later belongs to its return.
    const int connectionReads = requests("/api/connections/google");
    const int cloudReads = requests("/api/home/google-cloud/status");
    click("google-connect-button");
    // The fake opener only records the address, so no browser starts.
    ASSERT_TRUE(test::waitUntil([&] { return fake.urlOpener->opened.contains(QUrl(kAppsDesktopAuth)); }));
    EXPECT_TRUE(session.isPending());
    ASSERT_TRUE(shown("google-connect-cancel"));

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // The offscreen platform lets the second process run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The path is relative to the test program's directory, so the app must have been built in the
    // neighbouring TolvaneMac directory.
    second.start(QCoreApplication::applicationDirPath() + "/../TolvaneMac/tolvane-desktop",
                 {"--open-url", "tolvane://connections/google/done?ok=1&email=a@b"});
    ASSERT_TRUE(second.waitForStarted(10000));
    // waitUntil() keeps this process's event loop turning, which the listening socket needs to
    // receive the link. A blocking wait on the process would stop the side that has to take it.
    ASSERT_TRUE(test::waitUntil([&] { return second.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
    EXPECT_EQ(second.exitCode(), 0);

    // The address in the notice comes from the email value of the link that the second process
    // passed on.
    ASSERT_TRUE(test::waitUntil([&] { return line("google-connect-notice") == "Connected a@b."; }, std::chrono::seconds(10)));
    EXPECT_TRUE(test::waitUntil([&] {
        return requests("/api/connections/google") > connectionReads && requests("/api/home/google-cloud/status") > cloudReads;
    }));
    EXPECT_FALSE(session.isPending());
}

TEST_F(ConnectedAppsDesktop, CancelSignInShowsTheSentenceAndSkipsTheCloudRefresh)
{
    answerStartWithGoogle();
    open();
    click("google-connect-button");
    ASSERT_TRUE(test::waitUntil([&] { return session.isPending(); }));
    // Taken while the sign-in is pending, so the comparison below covers only what the cancel
    // causes.
    const int cloudReads = requests("/api/home/google-cloud/status");
    click("google-connect-cancel");
    ASSERT_TRUE(test::waitUntil([&] { return !line("google-connect-error").isEmpty(); }));
    EXPECT_EQ(line("google-connect-error"), "Google sign-in was cancelled. Tap Connect Google when you are ready.");
    // Lets the full 150 ms pass, because a refresh that wrongly follows the cancel would need time
    // to reach the server.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_EQ(requests("/api/home/google-cloud/status"), cloudReads);
    // A return that comes after the end changes nothing.
    window->openLink("tolvane://connections/google/done?ok=1&email=late@b");
    QApplication::processEvents();
    // Also holds when no notice is shown at all, since line() then gives an empty string.
    EXPECT_NE(line("google-connect-notice"), "Connected late@b.");
}

TEST_F(ConnectedAppsDesktop, TheConnectedAccountTestsAndConfirmsItsDisconnectInPlace)
{
    open();
    ASSERT_TRUE(test::waitUntil([&] { return shown("google-account-row-owner@example.com") != nullptr; }));
    click("google-test-owner@example.com");
    // The request is awaited before the button state, because just after the click the Disconnect
    // button could still be enabled from before the test.
    ASSERT_TRUE(test::waitUntil([&] { return requests("/api/home/connections/conn-owner/test") == 1; }));
    // The row's buttons stay disabled until the test's answer is shown.
    ASSERT_TRUE(test::waitUntil([&] {
        QWidget* disconnect = shown("google-disconnect-owner@example.com");
        return disconnect && disconnect->isEnabled();
    }));
    click("google-disconnect-owner@example.com");
    auto* prompt = shown<QLabel>("google-disconnect-prompt");
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->text().startsWith("Disconnect owner@example.com? Every CLI loses access to "));
    click("google-keep-owner@example.com");
    // Keep closes the question without a request; only the second round, with its own
    // confirmation, reaches the server.
    EXPECT_EQ(requests("/api/connections/google/disconnect"), 0);
    click("google-disconnect-owner@example.com");
    click("google-confirm-disconnect-owner@example.com");
    ASSERT_TRUE(test::waitUntil([&] { return requests("/api/connections/google/disconnect") == 1; }));
}

TEST_F(ConnectedAppsDesktop, GoogleCloudBlankCodeSendsNothingThenProjectAndSignOutReachTheServer)
{
    const QByteArray cookie = signInToDemo(QString::fromLatin1(test::kShellDemoPassword));
    // Posts JSON with the demo cookie and returns the status, so each change of server state can
    // be asserted where it is made.
    const auto post = [&](const QString& path, const QJsonObject& body) {
        return send("POST", path, QJsonDocument(body).toJson(), {{"Cookie", cookie}, {"Content-Type", "application/json"}}).status;
    };
    // A waiting Google Cloud link shows while no Google account is connected.
    ASSERT_EQ(post("/api/homesim/connections/fresh", {}), 200);
    ASSERT_EQ(post("/api/homesim/google/cloud-state", {{"state", "waiting"}}), 200);
    open();
    GoogleCloudCodeField* code = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (code = shown<GoogleCloudCodeField>("google-cloud-code")) != nullptr; }));
    EXPECT_EQ(code->echoMode(), QLineEdit::Password);
    // Three spaces count as no code: the page answers with its own message, and the check below
    // finds no login request.
    QTest::keyClicks(code, "   ");
    click("google-cloud-finish");
    ASSERT_TRUE(test::waitUntil([&] { return line("google-cloud-message") == "Paste the code Google shows you."; }));
    EXPECT_EQ(requests("/api/home/google-cloud/login/code"), 0);

    // Signed in: the project goes to the server trimmed; the sign-out only once confirmed.
    ASSERT_EQ(post("/api/homesim/google/cloud-state", {{"state", "signed-in"}}), 200);
    // Used only in the failure message below, to tell whether the refresh read the status again.
    const int statusReads = requests("/api/home/google-cloud/status");
    // The state was changed on the server behind the page's back, so the page learns of it only
    // through this refresh.
    click("connections-refresh");
    QLineEdit* project = nullptr;
    // Waits for the saved project and not just for the field, because text typed before the answer
    // arrives could be overwritten. The outcome is kept in a variable so that the message is built
    // after the wait, with the field as it then is; the pointer may still be null there.
    const bool filled = test::waitUntil([&] {
        project = shown<QLineEdit>("google-cloud-project-field");
        return project && project->text() == "tolvane-demo-fleet";
    });
    ASSERT_TRUE(filled) << "status reads " << statusReads << " -> " << requests("/api/home/google-cloud/status") << ", field "
                        << (project ? project->text().toStdString() : std::string("not shown"));
    // With everything selected, typing replaces the old project instead of adding to it. The typed
    // " other-project " must arrive without its outer spaces.
    project->selectAll();
    QTest::keyClicks(project, " other-project ");
    click("google-cloud-save-project");
    ASSERT_TRUE(test::waitUntil([&] { return requests("/api/home/google-cloud/project") == 1; }));
    EXPECT_EQ(server().requestsTo("/api/home/google-cloud/project").last().json().toObject().value("project").toString(), "other-project");
    // Saving the project can leave the buttons disabled for a while, and a click on a disabled
    // button would be lost.
    ASSERT_TRUE(test::waitUntil([&] {
        QWidget* signOut = shown("google-cloud-sign-out");
        return signOut && signOut->isEnabled();
    }));
    click("google-cloud-sign-out");
    click("google-cloud-cancel-sign-out");
    // Cancelling the question sends no logout; the second round confirms, and exactly one request
    // follows.
    EXPECT_EQ(requests("/api/home/google-cloud/logout"), 0);
    click("google-cloud-sign-out");
    click("google-cloud-confirm-sign-out");
    ASSERT_TRUE(test::waitUntil([&] { return requests("/api/home/google-cloud/logout") == 1; }));
}

} // namespace tolvane
