// The connected apps page over its own stores against the demo fleet on the
// stand-in server: a fresh server, the connected demo account, load errors,
// the rows' actions and the Google Cloud section. With TOLVANE_SCREENS_DIR
// set the page is written there as connected-apps-fresh.png and
// connected-apps-connected.png.
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/stores/google/GoogleCloudCLIStore.h"
#include "TolvaneKit/views/connections/ConnectionsSettingsView.h"
#include "TolvaneKit/views/connections/GoogleCloudCodeField.h"
#include "tests/TolvaneKit/stores/connections/ConnectionsStoreFixture.h"

#include "support/FakePlatform.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace tolvane;

namespace {

// Drives the whole page through its widgets' object names and checks both what it shows and what
// reached the server. A test puts the server into the wanted state, calls open(), then clicks and
// waits; the helpers below need open() first, because they search in page.
class ConnectedAppsPage : public test::ConnectionsStoreFixture {
protected:
    void TearDown() override
    {
        // The page holds raw pointers to the fixture's outbox, clipboard and opener, so it is
        // destroyed before the base fixture tears its parts down.
        page.reset();
        ConnectionsStoreFixture::TearDown();
    }
    void open()
    {
        ConnectionsSettingsView::Services services;
        services.errors = outbox.get();
        services.webAuth = &webAuth;
        services.clipboard = &clipboard;
        services.opener = &opener;
        // The system clock, as the connections store's read times use it: both readings on one clock.
        services.clock = nullptr;
        page = std::make_unique<ConnectionsSettingsView>(client(), services, nullptr);
        page->resize(560, 900);
        page->show();
        // The connections and the Google Cloud status load separately. Waiting for both keeps a
        // test from looking at a half-filled page or counting the first status read as a later
        // one.
        ASSERT_TRUE(test::waitUntil([&] { return page->store().loaded() && page->gcloud().status().has_value(); }));
    }
    // Gives null when no child has that name and type. Tests that use the result unchecked rely on
    // the widget existing even while it is hidden.
    template <class T = QWidget> T* find(const QString& name) const { return page->findChild<T*>(name); }
    bool shown(const QString& name) const
    {
        QWidget* w = find(name);
        // Asks whether the widget would be visible if the page were, so a hidden parent section
        // counts as hidden but the state of the page's own window does not matter.
        return w && w->isVisibleTo(page.get());
    }
    // The ASSERT macros return from the function they stand in, which requires a void helper. They
    // also make a missing or hidden button fail by name before a click is sent.
    void click(const QString& name)
    {
        QWidget* w = find(name);
        ASSERT_TRUE(w) << name.toStdString();
        ASSERT_TRUE(w->isVisibleTo(page.get())) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    }
    QString line(const QString& name) const
    {
        auto* l = find<SymbolLabel>(name);
        // A missing, a hidden and an empty label all read as an empty string, so tests can wait
        // for a message to appear or to go away with one check.
        return l && l->isVisibleTo(page.get()) ? l->text() : QString();
    }
    void cloudState(const QString& state)
    {
        // Changes the server only. A page that is already open shows the new state after its next
        // refresh, so call this before open() or follow it with one.
        ASSERT_EQ(signedIn("POST", QStringLiteral("/api/homesim/google/cloud-state"), QJsonObject{{"state", state}}).status, 200);
    }
    void screen(const QString& name)
    {
        const QString dir = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        // Without the variable no picture is made, so ordinary runs write no files.
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        page->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    test::FakeClipboard clipboard;
    test::FakeURLOpener opener;
    std::unique_ptr<ConnectionsSettingsView> page;
};

} // namespace

TEST_F(ConnectedAppsPage, AFreshServerLeavesOutGoogleAndWalksThroughBothSteps)
{
    // Done before open(), so the page's first load already sees a server without Google set up.
    ASSERT_EQ(signedIn("POST", QStringLiteral("/api/homesim/connections/fresh"), QJsonObject{}).status, 200);
    open();
    EXPECT_FALSE(shown("google-section"));
    EXPECT_TRUE(shown("google-client-section"));
    EXPECT_EQ(find<QLabel>("google-sign-in-section-header")->text(), "Step 2: connect your Google account");
    EXPECT_EQ(find<QLabel>("google-sign-in-section-footer")->text(),
              "Once you save your Client ID and Client secret in Step 1, this button turns into Connect Google.");
    ASSERT_TRUE(shown("google-add-client-first-button"));
    // The button is there to explain what is missing, so it is visible yet disabled. The fatal
    // check above guarantees that find() is not null here.
    EXPECT_FALSE(find("google-add-client-first-button")->isEnabled());
    EXPECT_FALSE(shown("google-connect-button"));
    screen("connected-apps-fresh");

    // A blank id keeps Save disabled; a real one saves, empties both fields and says so.
    auto* id = find<QLineEdit>("google-client-id-field");
    auto* secret = find<QLineEdit>("google-client-secret-field");
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    QTest::keyClicks(id, "   ");
    QTest::keyClicks(secret, "s3cret-value");
    EXPECT_FALSE(find("google-save-client-button")->isEnabled());
    // The surrounding spaces are deliberate: the request body checked below must hold the id
    // without them.
    id->setText(" 1234567890-demo.apps ");
    click("google-save-client-button");
    ASSERT_TRUE(test::waitUntil([&] { return shown("google-client-saved"); }));
    EXPECT_EQ(lastBody("/api/connections/google/client").value("clientId").toString(), "1234567890-demo.apps");
    EXPECT_TRUE(id->text().isEmpty());
    EXPECT_TRUE(secret->text().isEmpty());
    // Only the first eight characters of the id are shown, so "1234567890-demo.apps" ends up as
    // "12345678…". fromUtf8 is needed because the ellipsis is not ASCII.
    EXPECT_TRUE(find<QLabel>("google-saved-client")->text().endsWith(QString::fromUtf8("12345678…")));
    // With the client saved there is no first step left, so the header loses its "Step 2" wording.
    EXPECT_EQ(find<QLabel>("google-sign-in-section-header")->text(), "Sign in with Google");

    // Both switches off: "Select a service above", never pressable.
    find<AccentSwitch>("google-include-drive")->click();
    // Both switches start on, so one click each turns them off.
    find<AccentSwitch>("google-include-cloud")->click();
    ASSERT_TRUE(shown("google-select-service-first-button"));
    EXPECT_FALSE(find("google-select-service-first-button")->isEnabled());
    EXPECT_FALSE(shown("google-connect-button"));
    // Only Drive is switched back on. Google Cloud stays off, which is why the sign-in request
    // below lists "drive" alone.
    find<AccentSwitch>("google-include-drive")->click();
    ASSERT_TRUE(shown("google-connect-button"));

    // Connect: one sign-in for Drive, the notice, then Google Cloud is read again.
    const int statusReads = hits("/api/home/google-cloud/status");
    click("google-connect-button");
    ASSERT_TRUE(test::waitUntil([&] { return !line("google-connect-notice").isEmpty(); }));
    EXPECT_EQ(line("google-connect-notice"), "Connected demo@example.com.");
    // One sign-in page was opened for the whole connect, however many services are chosen.
    EXPECT_EQ(webAuth.opened.size(), 1);
    EXPECT_EQ(lastBody("/api/connections/google/start").value("services").toArray(), QJsonArray({"drive"}));
    // Compared with the count taken before the click, since opening the page already read the
    // status. It is waited for because the notice can appear before the new read arrives.
    EXPECT_TRUE(test::waitUntil([&] { return hits("/api/home/google-cloud/status") > statusReads; }));
}

TEST_F(ConnectedAppsPage, ACancelledSignInShowsItsSentenceAndSkipsTheCloudRefresh)
{
    open();
    // Set before the click, so the sign-in started by the button ends as cancelled instead of
    // returning an account.
    webAuth.answer = GoogleCallbackResult::failure("cancelled");
    const int statusReads = hits("/api/home/google-cloud/status");
    click("google-connect-button");
    ASSERT_TRUE(test::waitUntil([&] { return !line("google-connect-error").isEmpty(); }));
    EXPECT_EQ(line("google-connect-error"), "Google sign-in was cancelled. Tap Connect Google when you are ready.");
    // The condition is never true, so this waits the full 100 ms. An unwanted status read gets
    // time to reach the server before the count is compared.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(hits("/api/home/google-cloud/status"), statusReads);
}

TEST_F(ConnectedAppsPage, AWronglyShapedAnswerShowsTheErrorWithRetryAndKeepsTheRows)
{
    open();
    ASSERT_TRUE(shown("google-account-row-owner@example.com"));
    EXPECT_FALSE(shown("connection-row-conn-owner")); // accounts listed: no connected-app rows
    screen("connected-apps-connected");
    // Scripted after open(), so the rows on screen come from an earlier good load and the test can
    // see whether the bad answer removes them.
    script("status", "wrong-type");
    click("connections-refresh");
    ASSERT_TRUE(test::waitUntil([&] { return !line("connections-load-error").isEmpty(); }));
    EXPECT_TRUE(line("connections-load-error").startsWith("Could not load connections: "));
    EXPECT_TRUE(shown("connections-retry"));
    EXPECT_TRUE(shown("google-account-row-owner@example.com"));
    // The retry gets a good answer again, and a successful load clears the error line.
    click("connections-retry");
    EXPECT_TRUE(test::waitUntil([&] { return line("connections-load-error").isEmpty(); }));
}

TEST_F(ConnectedAppsPage, RowsTestAndConfirmADisconnectInPlace)
{
    open();
    click("google-test-owner@example.com");
    // Matches by prefix because the rest of the label's name is not fixed here; any check result
    // that appears will do.
    ASSERT_TRUE(test::waitUntil([&] { return page->findChildren<SymbolLabel*>(QRegularExpression("^connection-check-")).size() > 0; }));
    const QString disconnectPath = QStringLiteral("/api/connections/google/disconnect");

    // This click only opens the question inside the row. The test button gives way to it, comes
    // back with Keep, and up to then no disconnect request may have been sent.
    click("google-disconnect-owner@example.com");
    auto* prompt = find<QLabel>("google-disconnect-prompt");
    ASSERT_TRUE(prompt && prompt->isVisibleTo(page.get()));
    EXPECT_EQ(prompt->text(), "Disconnect owner@example.com? Every CLI loses access to Google Drive · Google Cloud · Gmail.");
    EXPECT_FALSE(shown("google-test-owner@example.com"));
    click("google-keep-owner@example.com");
    EXPECT_TRUE(shown("google-test-owner@example.com"));
    EXPECT_EQ(hits(disconnectPath), 0);

    click("google-disconnect-owner@example.com");
    // Only this second button sends the request, so the count goes from 0 to 1.
    click("google-confirm-disconnect-owner@example.com");
    ASSERT_TRUE(test::waitUntil([&] { return hits(disconnectPath) == 1; }));
    EXPECT_EQ(lastBody(disconnectPath).value("email").toString(), "owner@example.com");
    // The hit is counted when the request reaches the server, before the page has dealt with the
    // answer, so the row's removal needs its own wait.
    EXPECT_TRUE(test::waitUntil([&] { return !shown("google-account-row-owner@example.com"); }));
}

TEST_F(ConnectedAppsPage, GoogleCloudCodeProjectAndSignOut)
{
    // A waiting link shows while no Google account is connected.
    ASSERT_EQ(signedIn("POST", QStringLiteral("/api/homesim/connections/fresh"), QJsonObject{}).status, 200);
    // Added on top of the fresh server and before open(), so the first status read already finds
    // the sign-in waiting for its code.
    cloudState("waiting");
    open();
    auto* code = find<GoogleCloudCodeField>("google-cloud-code");
    ASSERT_TRUE(code && code->isVisibleTo(page.get()));
    EXPECT_EQ(code->echoMode(), QLineEdit::Password);
    // Only the beginning is compared, because the minutes that follow depend on when the page is
    // read.
    EXPECT_TRUE(find<QLabel>("google-cloud-minutes-left")->text().startsWith("Link works for "));
    click("google-cloud-copy-link");
    EXPECT_EQ(clipboard.contents, "https://accounts.google.com/o/oauth2/auth?demo=gcloud");
    EXPECT_EQ(line("google-cloud-message"), "Link copied.");
    // A code of blanks is turned down by the page itself: the hint appears, no request is sent,
    // and the typed text stays in the field.
    QTest::keyClicks(code, "   ");
    click("google-cloud-finish");
    ASSERT_TRUE(test::waitUntil([&] { return line("google-cloud-message") == "Paste the code Google shows you."; }));
    EXPECT_EQ(hits("/api/home/google-cloud/login/code"), 0);
    EXPECT_EQ(code->text(), "   ");

    // Signed in: the project field takes the server's project; save and a confirmed sign-out reach the server.
    cloudState("signed-in");
    // The page still shows the waiting state; this refresh also makes it read the Google Cloud
    // status again.
    click("connections-refresh");
    // The same pointer is used after the sign-out below, so the page has to hide this field and
    // not delete it.
    auto* project = find<QLineEdit>("google-cloud-project-field");
    // The result is stored first so that, on failure, the message can print the state reached at
    // the end of the wait. A signedIn of -1 there means no status was present.
    const bool filled = test::waitUntil([&] { return project->isVisibleTo(page.get()) && project->text() == "tolvane-demo-fleet"; });
    ASSERT_TRUE(filled) << page->gcloud().phase().index() << " signedIn=" << (page->gcloud().status() ? page->gcloud().status()->signedIn : -1)
                        << " text=" << project->text().toStdString() << " visible=" << project->isVisibleTo(page.get());
    EXPECT_EQ(find<QLabel>("google-cloud-ready-line")->text(), "Google Cloud ready: owner@example.com, project tolvane-demo-fleet");
    // Typed with spaces on both sides; the server must receive "other-project".
    project->setText("  other-project ");
    click("google-cloud-save-project");
    ASSERT_TRUE(test::waitUntil([&] { return hits("/api/home/google-cloud/project") == 1; }));
    EXPECT_EQ(lastBody("/api/home/google-cloud/project").value("project").toString(), "other-project");
    // The request counts as a hit before its answer is handled, so the store can still be busy.
    // Signing out starts only once the save has finished.
    ASSERT_TRUE(test::waitUntil([&] { return !page->gcloud().busy(); }));
    click("google-cloud-sign-out");
    // Backing out sends nothing. The second round has to ask again before its confirm button sends
    // the one logout request.
    click("google-cloud-cancel-sign-out");
    EXPECT_EQ(hits("/api/home/google-cloud/logout"), 0);
    click("google-cloud-sign-out");
    click("google-cloud-confirm-sign-out");
    ASSERT_TRUE(test::waitUntil([&] { return hits("/api/home/google-cloud/logout") == 1; }));
    EXPECT_TRUE(test::waitUntil([&] { return !project->isVisibleTo(page.get()); }));
}
