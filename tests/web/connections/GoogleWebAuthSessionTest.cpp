// The Google sign-in window with a real web view (under Xvfb), driven by the
// connections store against the demo fleet's sign-in page on the stand-in
// server. With TOLVANE_SCREENS_DIR set the window is written there as
// google-sign-in-window.png.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/web/connections/GoogleSignInSheet.h"
#include "TolvaneKit/web/connections/GoogleWebAuthSession.h"
#include "tests/TolvaneKit/stores/connections/ConnectionsStoreFixture.h"

#include <QtCore/QDir>
#include <QtGui/QDesktopServices>
#include <QtTest/QSignalSpy>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineWidgets/QWebEngineView>

using namespace tolvane;

namespace {

/// Counts links the desktop would have been asked to open.
class SignInSchemeLaunches : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this by its name as text, so it has to stay a slot called launch that
    // takes one QUrl.
    void launch(const QUrl& url) { urls.append(url); }
};

// Expected alike for a superseded sign-in, a closed window and the page's own Cancel.
const QString kCancelledText = QStringLiteral("Google sign-in was cancelled. Tap Connect Google when you are ready.");

// The store starts a sign-in through session, which opens the window; the test then acts on the
// page or the window and awaits the store's task for the result. The page is clicked by script, so
// the return link takes the same way as after a user's click.
class GoogleSignInWindow : public test::ConnectionsStoreFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because client() and outbox, used for the new store, come
        // from it.
        ConnectionsStoreFixture::SetUp();
        // The store signs in through the real window here.
        store = std::make_unique<ConnectionsStore>(client(), outbox.get(), &session);
    }
    void TearDown() override
    {
        // Ends a sign-in that a failed test left waiting, while store and session both still
        // exist. session is a member of this class and so is destroyed before the inherited store
        // that points to it.
        session.cancel();
        ConnectionsStoreFixture::TearDown();
    }

    /// Waits for the window to open and its page to load.
    GoogleSignInSheet* waitForPage()
    {
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // Callers get null when no window opened and assert on that.
        EXPECT_TRUE(test::waitUntil([&] { return session.sheet() != nullptr; }));
        GoogleSignInSheet* sheet = session.sheet();
        if (!sheet) return nullptr;
        EXPECT_TRUE(test::waitUntil(
            [&] {
                // The comparison comes first: if the session has dropped or replaced this sheet,
                // the old pointer is not followed to its web view.
                return session.sheet() == sheet && sheet->webView()->title() == QLatin1String("Sign in with Google (demo)");
            },
            std::chrono::seconds(30)));
        return sheet;
    }
    static void click(GoogleSignInSheet* sheet, const QString& id)
    {
        // Returns without waiting for the script; the caller waits for what the click leads to.
        // The id is put between single quotes as it is, so it must not contain one.
        sheet->webView()->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click();").arg(id));
    }
    static void screen(QWidget* widget, const QString& name)
    {
        // Without the variable nothing is written, so an ordinary run leaves no files behind.
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QDir().mkpath(screens);
        widget->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    GoogleWebAuthSession session;
};

} // namespace

TEST_F(GoogleSignInWindow, ReturnLinkConnectsTheAccountAndReloads)
{
    // Reads the accounts once before the sign-in; this is the first of the two account requests
    // counted at the end.
    refresh();
    // Made before the sign-in starts, so the opening of the window cannot be missed.
    QSignalSpy opened(&session, &GoogleWebAuthSession::opened);
    // The task is kept and not awaited yet: the sign-in stays open while the test works on the
    // page, and runTask collects its answer after the click.
    auto signIn = store->connectWithWebAuthSession(std::nullopt);
    GoogleSignInSheet* sheet = waitForPage();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(store->connecting());
    // An off-the-record profile keeps its cookies in memory, so the sign-in leaves none on disk.
    EXPECT_TRUE(sheet->profile()->isOffTheRecord());
    // Let the page paint before the screen is taken.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(600));
    screen(session.window(), QStringLiteral("google-sign-in-window"));

    click(sheet, QStringLiteral("continue"));
    EXPECT_TRUE(test::runTask(std::move(signIn), std::chrono::seconds(30)));
    EXPECT_EQ(store->connectNotice(), "Connected demo@example.com.");
    EXPECT_FALSE(store->connectError());
    EXPECT_FALSE(store->connecting());
    EXPECT_EQ(store->connectedEmail("cloud"), "owner@example.com"); // still the first account with Cloud
    // Searches the whole list, so the check does not depend on where the new account is placed.
    bool demo = false;
    for (const GoogleConnectedAccount& a : store->accounts()) demo = demo || a.email == "demo@example.com";
    EXPECT_TRUE(demo); // the reload after the return link read the new account
    // One request from refresh() and one from the reload after the sign-in; a third would mean a
    // needless reload.
    EXPECT_EQ(hits(QStringLiteral("/api/connections/google")), 2);
    EXPECT_EQ(hits(QStringLiteral("/demo/google/sign-in/continue")), 1);
    EXPECT_FALSE(session.window());
}

TEST_F(GoogleSignInWindow, PlainHttpOffLoopbackIsRefusedWithoutAWindow)
{
    // Watches all three attempts below; the count of 0 at the end shows that none opened a window
    // even for a moment.
    QSignalSpy opened(&session, &GoogleWebAuthSession::opened);
    const GoogleCallbackResult direct =
        test::runTask(session.authenticate(QUrl(QStringLiteral("http://accounts.example.com/o/oauth2")), "tolvane"));
    EXPECT_FALSE(direct.ok);
    // A file address is refused in the same way, so the rule is not just about http.
    const GoogleCallbackResult other = test::runTask(session.authenticate(QUrl(QStringLiteral("file:///etc/passwd")), "tolvane"));
    EXPECT_FALSE(other.ok);

    refresh();
    script("start", "http-auth");
    // The same kind of refusal seen through the store, which gives the user a sentence to act on
    // and returns false.
    EXPECT_FALSE(test::runTask(store->connectWithWebAuthSession(std::nullopt)));
    EXPECT_EQ(store->connectError(), "Google sign-in did not finish. Tap Connect Google again.");
    EXPECT_EQ(opened.count(), 0);
    EXPECT_FALSE(session.window());
}

TEST_F(GoogleSignInWindow, SecondCallEndsTheFirstWithCancelled)
{
    refresh();
    auto first = store->connectWithWebAuthSession(std::nullopt);
    GoogleSignInSheet* firstSheet = waitForPage();
    ASSERT_TRUE(firstSheet);
    // Started while the first sign-in still has its window open and its task unfinished.
    auto second = store->connectWithWebAuthSession(std::nullopt);
    // The first task must end by itself here, before anything is clicked in the second window.
    EXPECT_FALSE(test::runTask(std::move(first), std::chrono::seconds(30)));
    GoogleSignInSheet* secondSheet = waitForPage();
    ASSERT_TRUE(secondSheet);
    // The old pointer is only compared, not followed, as its window may be gone by now.
    EXPECT_NE(secondSheet, firstSheet);
    EXPECT_EQ(store->connectError(), kCancelledText);

    click(secondSheet, QStringLiteral("continue"));
    // Succeeds although the first call has just failed with an error: the cancel reached only the
    // sign-in it was meant for.
    EXPECT_TRUE(test::runTask(std::move(second), std::chrono::seconds(30)));
    EXPECT_EQ(store->connectNotice(), "Connected demo@example.com.");
}

TEST_F(GoogleSignInWindow, ClosingTheWindowOrCancellingGivesTheCancelledText)
{
    refresh();
    auto signIn = store->connectWithWebAuthSession(std::nullopt);
    ASSERT_TRUE(waitForPage());
    // Closes the window as a user would, without telling the session; the waiting call must still
    // get its answer.
    session.window()->close();
    EXPECT_FALSE(test::runTask(std::move(signIn), std::chrono::seconds(30)));
    EXPECT_EQ(store->connectError(), kCancelledText);
    EXPECT_FALSE(store->connecting());

    // The page's own Cancel returns "access_denied" through the return link.
    auto denied = store->connectWithWebAuthSession(std::nullopt);
    GoogleSignInSheet* sheet = waitForPage();
    ASSERT_TRUE(sheet);
    click(sheet, QStringLiteral("cancel"));
    EXPECT_FALSE(test::runTask(std::move(denied), std::chrono::seconds(30)));
    EXPECT_EQ(store->connectError(), kCancelledText);
    // Both ended with the same text at the same moment: the outbox keeps one report of it.
    const QStringList sent = reports(1);
    // Guards the loop below, which would pass without checking anything if the list were empty.
    ASSERT_FALSE(sent.isEmpty());
    for (const QString& detail : sent) EXPECT_EQ(detail, kCancelledText);
    EXPECT_EQ(store->accounts().size(), 1); // nothing connected
}

TEST_F(GoogleSignInWindow, OtherSchemesAreNeverLoaded)
{
    SignInSchemeLaunches launches;
    // Takes the place of the desktop's mail program for this scheme, so an attempt to open the
    // link would be recorded in launches.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &launches, "launch");
    refresh();
    auto signIn = store->connectWithWebAuthSession(std::nullopt);
    GoogleSignInSheet* sheet = waitForPage();
    ASSERT_TRUE(sheet);
    // Kept for comparison after both attempts. No handler is set for file links, so for them the
    // unchanged address is the evidence.
    const QUrl page = sheet->webView()->url();
    sheet->webView()->page()->runJavaScript(QStringLiteral("window.location.href = 'mailto:owner@example.com';"));
    sheet->webView()->page()->runJavaScript(QStringLiteral("window.location.href = 'file:///etc/hostname';"));
    // The condition never holds, so this simply runs the event loop for 1.5 s, giving either
    // navigation time to happen before its absence is checked.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_TRUE(launches.urls.isEmpty());
    EXPECT_EQ(sheet->webView()->url(), page);
    EXPECT_TRUE(session.window()); // still waiting for the return link
    // No return link will come, so the sign-in is ended by hand; otherwise the task below would
    // wait until its limit.
    session.cancel();
    EXPECT_FALSE(test::runTask(std::move(signIn), std::chrono::seconds(30)));
    // The handler holds for the whole process and points to a local object, so it is taken back
    // before launches is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

#include "GoogleWebAuthSessionTest.moc"
