/*
 * Checks how GoogleDrivePickerStore lists Drive: tabs, folders, search, paging, failures and the
 * connection check before the first listing. The tests compare the requests recorded by the
 * server, read through listings(), with the rows in fileIDs() and the picker's state.
 * scriptGoogle() changes the next answer of a kind, and the fixture's clock is moved by hand so
 * the search delay needs no real waiting. openConnected() leaves a connected picker with its first
 * Recent listing done, so later request counts start from there.
 */
#include "tests/TolvaneKit/stores/google/GoogleDrivePickerFixture.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

const QString kDriveFilesPath = QStringLiteral("/api/google/drive/files");

class GoogleDrivePickerBrowse : public GoogleDrivePickerFixture {};

} // namespace

TEST_F(GoogleDrivePickerBrowse, RecentMyDriveFolderCrumbAndRoot)
{
    // The connection is checked first and the listing follows in the same call.
    runTask(picker->loadInitial());
    EXPECT_TRUE(picker->isConnected());
    EXPECT_FALSE(picker->checkingConnection());
    EXPECT_EQ(listings(), QStringList{kDriveFilesPath}); // Recent at the top level: no query
    EXPECT_EQ(fileIDs(), (QStringList{"doc-roadmap", "sheet-budget", "pdf-release", "csv-usage", "img-dashboard"}));

    runTask(picker->selectTab(GoogleDrivePickerStore::BrowseTab::myDrive));
    EXPECT_EQ(listings().last(), kDriveFilesPath + "?folderId=root");
    EXPECT_EQ(fileIDs(), (QStringList{"fld-projects", "fld-archive", "doc-roadmap"}));
    EXPECT_EQ(picker->nextPageToken(), "mydrive-2");

    // A file row opens nothing; a folder row pushes its crumb and lists it.
    runTask(picker->openFolder(picker->files().at(2)));
    // Still two requests: the third row is a document, so openFolder returns without asking.
    EXPECT_EQ(listings().size(), 2);
    runTask(picker->openFolder(picker->files().at(0)));
    EXPECT_EQ(listings().last(), kDriveFilesPath + "?folderId=fld-projects");
    EXPECT_EQ(picker->folderStack(), (QList<GoogleDriveFolderCrumb>{{"fld-projects", "Projects"}}));
    EXPECT_EQ(fileIDs(), (QStringList{"doc-sprint", "pdf-design"}));

    // A crumb not on the stack does nothing; the open folder's own crumb reloads it.
    runTask(picker->navigateToCrumb({"elsewhere", "x"}));
    EXPECT_EQ(listings().size(), 3);
    // Reloading the open folder sends a request but must not push its crumb a second time.
    runTask(picker->navigateToCrumb({"fld-projects", "Projects"}));
    EXPECT_EQ(listings().size(), 4);
    EXPECT_EQ(listings().last(), kDriveFilesPath + "?folderId=fld-projects");

    runTask(picker->navigateToRoot());
    EXPECT_TRUE(picker->folderStack().isEmpty());
    // Going to the root empties the folder stack but keeps the tab, so the listing is that of My
    // Drive and not Recent.
    EXPECT_EQ(picker->tab(), GoogleDrivePickerStore::BrowseTab::myDrive);
    EXPECT_EQ(listings().last(), kDriveFilesPath + "?folderId=root");

    // The current tab at its top level loads nothing; Recent again lists without a query.
    runTask(picker->selectTab(GoogleDrivePickerStore::BrowseTab::myDrive));
    // The count stays at five, because picking the current tab at its top level is not a reload.
    EXPECT_EQ(listings().size(), 5);
    runTask(picker->selectTab(GoogleDrivePickerStore::BrowseTab::recent));
    EXPECT_EQ(listings().last(), kDriveFilesPath);
    EXPECT_FALSE(picker->error());
}

TEST_F(GoogleDrivePickerBrowse, SearchWaitsForTheLastKeystrokeAndReturnLoadsAtOnce)
{
    openConnected();
    // Counts below are relative to this, as opening the picker has already made a listing.
    const int before = int(listings().size());
    // Three keystrokes at 0, 100 and 200 ms. Each restarts the wait of 280 ms, so the search is
    // due at 480 ms and not at 280.
    picker->setSearchQuery(QStringLiteral("r"));
    clock.advance(100);
    picker->setSearchQuery(QStringLiteral("re"));
    clock.advance(100);
    picker->setSearchQuery(QStringLiteral(" rel \n"));
    EXPECT_TRUE(picker->isSearchPending());
    // One millisecond short of the wait. Events are processed so that a search fired too early
    // would be seen.
    clock.advance(279);
    QCoreApplication::processEvents();
    EXPECT_EQ(listings().size(), before);
    clock.advance(1);
    // The search runs as a task of the store, so wait for both the request and the end of loading
    // before reading the rows.
    ASSERT_TRUE(waitUntil([&] { return listings().size() == before + 1 && !picker->loading(); }));
    EXPECT_EQ(listings().last(), kDriveFilesPath + "?q=rel"); // trimmed, over the whole Drive
    EXPECT_EQ(fileIDs(), (QStringList{"slides-kickoff", "pdf-release", "img-dashboard"}));
    ASSERT_TRUE(waitUntil([&] { return !picker->isSearchPending(); }));

    // Return: at once, and the pending wait is cancelled.
    picker->setSearchQuery(QStringLiteral("budget"));
    picker->submitSearch();
    ASSERT_TRUE(waitUntil([&] { return listings().size() == before + 2 && !picker->loading(); }));
    EXPECT_EQ(listings().last(), kDriveFilesPath + "?q=budget");
    // Well past the delay. If Return had left the wait running, a second "budget" request would
    // appear here.
    clock.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(listings().size(), before + 2);

    // Blank text is no search; inside a folder the search stays in it.
    picker->setSearchQuery(QStringLiteral("   "));
    picker->submitSearch();
    ASSERT_TRUE(waitUntil([&] { return listings().size() == before + 3 && !picker->loading(); }));
    // The field holds three spaces, yet the request has no q at all: blank text falls back to the
    // plain listing of the tab.
    EXPECT_EQ(listings().last(), kDriveFilesPath);
    runTask(picker->openFolder(GoogleDriveFile::make("fld-projects", "Projects", GoogleDriveFile::folderMimeType)));
    picker->setSearchQuery(QStringLiteral("design"));
    picker->submitSearch();
    // Both parameters are sent together, with q first; the comparison is on the whole string, so
    // their order matters here.
    ASSERT_TRUE(waitUntil([&] { return listings().last() == kDriveFilesPath + "?q=design&folderId=fld-projects" && !picker->loading(); }));
    EXPECT_EQ(fileIDs(), QStringList{"pdf-design"});
}

TEST_F(GoogleDrivePickerBrowse, PagesAppendOnceAndAFailedPageCanBeAskedAgain)
{
    openConnected();
    runTask(picker->selectTab(GoogleDrivePickerStore::BrowseTab::myDrive));
    QList<int> appendedAt;
    // The signal gives the index of the first new row, which lets a view insert rows without
    // resetting the list.
    QObject::connect(picker.get(), &GoogleDrivePickerStore::filesAppended, [&](int first) { appendedAt.append(first); });

    scriptGoogle(QStringLiteral("files"), QStringLiteral("500"));
    // False asks for the next page and true reloads from the start. A failed page must leave rows
    // and token as they were, or the retry would skip or repeat a page.
    runTask(picker->loadFiles(false));
    EXPECT_EQ(picker->files().size(), 3); // kept
    EXPECT_EQ(picker->nextPageToken(), "mydrive-2");
    EXPECT_EQ(picker->error(), "Could not load Google Drive files. Tap Retry to try again.");
    EXPECT_FALSE(picker->loadingMore());

    // Same token as the failed try, answered normally this time. It brings page 2 and clears the
    // error.
    runTask(picker->loadFiles(false));
    EXPECT_FALSE(picker->error());
    runTask(picker->loadFiles(false));
    EXPECT_EQ(listings().last(), kDriveFilesPath + "?folderId=root&pageToken=mydrive-3");
    // The last page carries no token, which is how the picker knows the list is complete.
    EXPECT_FALSE(picker->nextPageToken());
    // Page 3 repeats "doc-roadmap" of page 1: listed once.
    EXPECT_EQ(fileIDs(), (QStringList{"fld-projects", "fld-archive", "doc-roadmap", "sheet-budget", "slides-kickoff",
                                      "pdf-release", "pdf-contract", "csv-usage", "img-dashboard"}));
    // Page 1 filled rows 0 to 2, page 2 starts at 3 and page 3 at 6. The failed try sent no
    // signal.
    EXPECT_EQ(appendedAt, (QList<int>{3, 6}));

    // No token: a further page asks nothing.
    const auto asked = listings().size();
    runTask(picker->loadFiles(false));
    EXPECT_EQ(listings().size(), asked);
}

TEST_F(GoogleDrivePickerBrowse, ReversedAnswersKeepTheNewerListing)
{
    openConnected();
    // The slow answer belongs to the Recent reload, the older of the two requests about to
    // overlap.
    scriptGoogle(QStringLiteral("files"), QStringLiteral("delay"));
    bool slowDone = false;
    picker->start(QStringLiteral("slow"), [&slowDone](GoogleDrivePickerStore* s, CancellationToken token) -> QCoro::Task<void> {
        co_await s->loadFiles(true, token);
        slowDone = true;
    });
    // One listing came from opening the picker and the second is the slow one. Switching before it
    // was sent would not test the overlap.
    ASSERT_TRUE(waitUntil([&] { return listings().size() == 2; }));
    runTask(picker->selectTab(GoogleDrivePickerStore::BrowseTab::myDrive));
    EXPECT_EQ(fileIDs(), (QStringList{"fld-projects", "fld-archive", "doc-roadmap"}));
    // Wait for the late answer to be handled as well; checking earlier would pass even if it later
    // overwrote the rows.
    ASSERT_TRUE(waitUntil([&] { return slowDone; }));
    // The late Recent answer changed nothing.
    EXPECT_EQ(fileIDs(), (QStringList{"fld-projects", "fld-archive", "doc-roadmap"}));
    // The superseded load must not leave the spinner on or set an error for a listing that is no
    // longer shown.
    EXPECT_FALSE(picker->loading());
    EXPECT_FALSE(picker->error());
}

TEST_F(GoogleDrivePickerBrowse, FailureTextsAreShownLoggedAndReported)
{
    // One scripted answer with the text to show, whether it ends the connection, and the start of
    // the log line. The same text is expected on the card, in the log and in the report.
    struct Row {
        const char* answer;
        QString text;
        // True for the answers that mean the sign-in is lost. A plain 403 keeps the connection,
        // because signing in again would not enable the API.
        bool disconnects;
        const char* logged;
    };
    const Row rows[] = {
        {"403-signin", "Your Google Drive sign-in expired or was disconnected. Tap Connect Google to sign in again.", true,
         "DROVANIX google drive files HTTP 403: "},
        {"403", "Google Drive denied access (HTTP 403). Check that the Google Drive API is enabled in Google Cloud Console, then tap Retry.",
         false, "DROVANIX google drive files HTTP 403: "},
        {"api-disabled", "Google Drive API is disabled for this Google Cloud project. Enable the Google Drive API in Google Cloud Console, then tap Retry.",
         false, "DROVANIX google drive files HTTP 403: "},
        {"invalid_grant", "Your Google Drive sign-in expired or was disconnected. Tap Connect Google to sign in again.", true,
         "DROVANIX google drive files HTTP 400: "},
        {"timeout", "Loading Google Drive timed out. Check your connection, then tap Retry.", false,
         "DROVANIX google drive files HTTP 504: "},
        {"ok-false", "Drive quota exceeded. Tap Retry to try again.", false, "DROVANIX google drive files ok:false: "},
        {"ok-false-signin", "Your Google Drive sign-in expired or was disconnected. Tap Connect Google to sign in again.", true,
         "DROVANIX google drive files ok:false: "},
        {"500", "Could not load Google Drive files. Tap Retry to try again.", false, "DROVANIX google drive files HTTP 500: "},
        {"wrong-shape", "Unexpected response shape from /api/google/drive/files. Tap Retry to try again.", false,
         "DROVANIX google drive files failed: "},
    };
    int reported = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        clock.advance(61'000); // past the outbox's throttle window
        // Some rows disconnect the picker, so it is connected again before the next one. This uses
        // an ordinary listing, as the scripted answer is set afterwards.
        runTask(picker->loadInitial());
        ASSERT_TRUE(picker->isConnected());
        // A new capture per row, so a line from an earlier row cannot satisfy this one.
        Log::Capture capture;
        scriptGoogle(QStringLiteral("files"), QString::fromLatin1(row.answer));
        runTask(picker->loadFiles(true));
        EXPECT_EQ(picker->error(), row.text);
        EXPECT_EQ(picker->isConnected(), !row.disconnects);
        EXPECT_FALSE(picker->loading());
        EXPECT_TRUE(capture.contains(QString::fromLatin1(row.logged) + row.text)) << capture.lines().join('\n').toStdString();
        ++reported;
        // The reports add up over the rows: the first row expects one, the second two, and so on.
        // A row that reported twice or not at all fails here.
        const QStringList details = reports(reported);
        ASSERT_EQ(details.size(), reported);
        EXPECT_EQ(details.last(), row.text);
        EXPECT_EQ(reportBodies().last().value("kind").toString(), "google_drive_picker_error");
    }
}

TEST_F(GoogleDrivePickerBrowse, ACancelledListingShowsLogsAndReportsNothing)
{
    openConnected();
    scriptGoogle(QStringLiteral("files"), QStringLiteral("hold"));
    Log::Capture capture;
    // The copy captured below shares its state with this token, so cancelling here reaches the
    // held request.
    CancellationToken token;
    bool done = false;
    // The task's own token is ignored on purpose. The listing gets the test's token, so the load
    // is cancelled while the task lives on and can set done.
    picker->start(QStringLiteral("held"), [&done, token](GoogleDrivePickerStore* s, CancellationToken) -> QCoro::Task<void> {
        co_await s->loadFiles(true, token);
        done = true;
    });
    // Cancel once the server has the request, so that a load under way is tested and not one that
    // never began.
    ASSERT_TRUE(waitUntil([&] { return listings().size() == 2; }));
    EXPECT_TRUE(picker->loading());
    token.cancel();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(picker->loading());
    EXPECT_FALSE(picker->error());
    EXPECT_TRUE(picker->isConnected());
    EXPECT_TRUE(capture.lines().filter("google drive").isEmpty());
    // Flush first, so a report still waiting in the outbox would be found.
    runTask(outbox->flush());
    EXPECT_TRUE(reportBodies().isEmpty());
}

TEST_F(GoogleDrivePickerBrowse, ConnectionCheckWithoutDriveShowsTheCardAndSignInLists)
{
    // Puts the demo server's connections into a state with no Drive account.
    ASSERT_EQ(signedIn("POST", QStringLiteral("/api/homesim/connections/fresh"), QJsonObject()).status, 200);
    runTask(picker->loadInitial());
    EXPECT_FALSE(picker->isConnected());
    // No account is a normal answer: the picker is not connected, but the check itself did not
    // fail. The step below shows the other case.
    EXPECT_FALSE(picker->statusLoadFailed());
    EXPECT_TRUE(listings().isEmpty());

    // A failed check without a Drive account: the status text, no listing.
    script(QStringLiteral("status"), QStringLiteral("500"));
    runTask(picker->loadInitial());
    EXPECT_TRUE(picker->statusLoadFailed());
    EXPECT_TRUE(picker->error().has_value());
    EXPECT_TRUE(listings().isEmpty());

    // The demo sign-in adds an account with Drive.
    EXPECT_TRUE(runTask(picker->connectionsStore()->saveGoogleClient(QStringLiteral("id.apps.googleusercontent.com"),
                                                                     QStringLiteral("s3cret"))));
    webAuth.answer = GoogleCallbackResult{true, QStringLiteral("demo@example.com"), std::nullopt, std::nullopt};
    bool connected = false;
    picker->start(QStringLiteral("connect"), [&connected](GoogleDrivePickerStore* s, CancellationToken t) -> QCoro::Task<void> {
        co_await s->connectGoogleDrive(t);
        connected = true;
    });
    ASSERT_TRUE(waitUntil([&] { return connected; }));
    // A failure prints the picker's error, which says more than a false value would.
    EXPECT_TRUE(picker->isConnected()) << picker->error().value_or("").toStdString();
    EXPECT_FALSE(picker->statusLoadFailed());
    EXPECT_EQ(webAuth.opened.size(), 1);
    // The sign-in asks for Drive alone and not for other services.
    EXPECT_EQ(lastBody(QStringLiteral("/api/connections/google/start")).value("services").toArray(), QJsonArray{"drive"});
    // Exactly one listing in the whole test: the two checks without an account sent none, and
    // connecting loads the files without a further call.
    EXPECT_EQ(listings(), QStringList{kDriveFilesPath});
}
