// The Drive picker sheet over the demo Drive: its faces, the search field
// and tabs driving the store, and an attach run that the sheet will not let
// Escape or the close button end, whose "Stop" stops it.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/filterable/FilterableRecorder.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/views/google/GoogleDriveFileRow.h"
#include "TolvaneKit/views/google/GoogleDrivePickerSheet.h"

#include "tests/TolvaneKit/stores/google/GoogleDrivePickerFixture.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Adds to the Drive fixture what the sheet needs beyond the store: a notification hub and a record
// of what is handed on. Time comes from the fixture's clock, so the tests move it forward instead
// of waiting for the search delay.
class GoogleDrivePickerSheetTest : public GoogleDrivePickerFixture {
protected:
    // Passes the addresses of fixture members, so a sheet must not use them after the fixture is
    // gone.
    GoogleDrivePickerSheet::Services sheetServices()
    {
        GoogleDrivePickerSheet::Services s;
        s.store.errors = outbox.get();
        s.store.clock = &clock;
        s.store.webAuth = &webAuth;
        s.notifications = &hub;
        return s;
    }
    // Clicks a row as a user would. A failed ASSERT leaves only this helper, so the calling test
    // goes on and fails at its next wait.
    void clickRow(GoogleDrivePickerSheet* sheet, const QString& id)
    {
        // rowOf gives a negative row for an unknown id, which makes the index invalid; the
        // assertion then names the id.
        const QModelIndex index = sheet->fileModel()->index(sheet->fileModel()->rowOf(id));
        ASSERT_TRUE(index.isValid()) << id.toStdString();
        // Must come before the click: visualRect is relative to the viewport, and the centre of a
        // row scrolled out of view would lie outside it.
        sheet->fileList()->scrollTo(index);
        // An item view receives its mouse events on the viewport, so the click goes there and not
        // to the list itself.
        QTest::mouseClick(sheet->fileList()->viewport(), Qt::LeftButton, {}, sheet->fileList()->visualRect(index).center());
    }
    NotificationHub hub;
    // One entry for each call of the attach callback, so an empty outer list means it was not
    // called at all, which differs from a call with no attachments.
    QList<QList<SessionAttachment>> handed;
};

} // namespace

// Walks through the sheet by its visible controls only and reads the store and the model to see
// the effect. Requests finish asynchronously, so every step waits for its own result before the
// next control is used.
TEST_F(GoogleDrivePickerSheetTest, BrowsingThroughTheControls)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    // present() returns the window around the sheet; the sheet itself is its frame(). Closing goes
    // through the window, everything else through the sheet.
    SheetWindow* dialog = GoogleDrivePickerSheet::present({"server", "claude", "conv-1"}, client(), sheetServices(),
                                                          [this](const QList<SessionAttachment>& l) { handed.append(l); }, &window);
    auto* sheet = qobject_cast<GoogleDrivePickerSheet*>(dialog->frame());
    ASSERT_TRUE(sheet);
    // Face 2 is the one with the file list, and its five rows show that the first listing has
    // arrived; clicking earlier could hit an empty list.
    ASSERT_TRUE(waitUntil([&] { return sheet->face() == 2 && sheet->fileModel()->rowCount() == 5; }));

    // My Drive, then a folder row, then the root crumb.
    auto* myDrive = sheet->findChild<QAbstractButton*>(QStringLiteral("google-drive-tab-My Drive"));
    ASSERT_TRUE(myDrive);
    QTest::mouseClick(myDrive, Qt::LeftButton);
    // Waits for the end of loading as well as for the row, because the "load more" button is used
    // right after.
    ASSERT_TRUE(waitUntil([&] { return sheet->fileModel()->rowOf(QStringLiteral("fld-projects")) >= 0 && !sheet->store()->loading(); }));
    auto* more = sheet->findChild<TNPillButton*>(QStringLiteral("google-drive-load-more"));
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet->fileModel()->rowCount() == 6; }));
    // Clicking a folder opens it, while clicking a file selects it. The crumb and the folder's own
    // file are awaited separately, since the path and the listing need not change at the same
    // moment.
    clickRow(sheet, QStringLiteral("fld-projects"));
    ASSERT_TRUE(waitUntil([&] { return sheet->findChild<QAbstractButton*>(QStringLiteral("google-drive-crumb-fld-projects")); }));
    ASSERT_TRUE(waitUntil([&] { return sheet->fileModel()->rowOf(QStringLiteral("pdf-design")) >= 0; }));
    auto* root = sheet->findChild<QAbstractButton*>(QStringLiteral("google-drive-crumb-root"));
    ASSERT_TRUE(root);
    QTest::mouseClick(root, Qt::LeftButton);
    // An empty stack means the root. The archive row is awaited too, because it has to be in the
    // list for the click that follows.
    ASSERT_TRUE(waitUntil([&] { return sheet->store()->folderStack().isEmpty() && sheet->fileModel()->rowOf(QStringLiteral("fld-archive")) >= 0; }));

    // An empty folder says so.
    clickRow(sheet, QStringLiteral("fld-archive"));
    // Looks at visible labels only, as the text of a face that is not showing may exist as a
    // hidden label.
    ASSERT_TRUE(waitUntil([&] {
        const auto labels = sheet->findChildren<QLabel*>();
        for (QLabel* l : labels)
            if (l->isVisible() && l->text() == QStringLiteral("This folder is empty.")) return true;
        return false;
    }));

    // Typing searches after the wait, against the store's query.
    auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("google-drive-search-field"));
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("zzz"));
    // The store takes over the query while typing, before the clock has moved; only the search
    // itself waits.
    EXPECT_EQ(sheet->store()->searchQuery(), "zzz");
    // Moves the test clock by exactly the search delay, so the search becomes due without any real
    // waiting.
    clock.advance(GoogleDrivePickerStore::searchWaitMs);
    ASSERT_TRUE(waitUntil([&] {
        for (QLabel* l : sheet->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == QStringLiteral("No matches")) return true;
        return false;
    }));
    dialog->close();
}

// Holds an attach request open and tries each way out in turn: Escape and close() are refused,
// "Stop" ends the run but leaves the sheet open, and deleting the window ends what is left without
// calling the callback.
TEST_F(GoogleDrivePickerSheetTest, AnAttachRunRefusesEscapeAndCloseAndStopStopsIt)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    SheetWindow* dialog = GoogleDrivePickerSheet::present({"server", "claude", "conv-1"}, client(), sheetServices(),
                                                          [this](const QList<SessionAttachment>& l) { handed.append(l); }, &window);
    // Turns null when the window is deleted, so the test can find out whether it survived without
    // touching a dangling pointer.
    QPointer<SheetWindow> alive(dialog);
    auto* sheet = qobject_cast<GoogleDrivePickerSheet*>(dialog->frame());
    ASSERT_TRUE(waitUntil([&] { return sheet->face() == 2 && sheet->fileModel()->rowCount() == 5; }));
    // Two files are picked one after the other; the second click adds to the selection, which the
    // button shows as "Attach 2".
    clickRow(sheet, QStringLiteral("doc-roadmap"));
    clickRow(sheet, QStringLiteral("csv-usage"));
    auto* attach = sheet->findChild<TNPillButton*>(QStringLiteral("google-drive-attach-button"));
    auto* cancel = sheet->findChild<TNPillButton*>(QStringLiteral("google-drive-cancel-button"));
    ASSERT_TRUE(attach && cancel);
    EXPECT_EQ(attach->text(), "Attach 2");

    // Has to be scripted before the click. Without the hold the run could finish before the checks
    // below see it in progress.
    scriptGoogle(QStringLiteral("attach"), QStringLiteral("hold"));
    QTest::mouseClick(attach, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet->store()->attaching(); }));
    // The cancel button is reused: while a run is on, the same widget reads "Stop" and stops the
    // run.
    EXPECT_EQ(cancel->text(), "Stop");
    EXPECT_EQ(attach->text(), QStringLiteral("Attaching\u2026"));
    EXPECT_FALSE(attach->isEnabled());
    QTest::keyClick(sheet, Qt::Key_Escape);
    // close() returns false when the window ignores the close event, which is how the refusal
    // shows.
    EXPECT_FALSE(dialog->close());
    // Lets queued events run first, so a close that was merely postponed would show up in the
    // checks below.
    QApplication::processEvents();
    ASSERT_TRUE(alive);
    EXPECT_TRUE(dialog->isVisible());

    QTest::mouseClick(cancel, Qt::LeftButton);
    // Read right after the click with no wait, so the store must note the cancellation at once and
    // not when the held request returns.
    EXPECT_TRUE(sheet->store()->lastAttachWasCancelled());
    EXPECT_TRUE(alive && dialog->isVisible()); // Stop keeps the sheet open

    // Closing the sheet while the held request waits ends the run: nothing is handed on.
    dialog->hide();
    // Deletes the window directly instead of closing it, since a close can be refused. sheet,
    // attach and cancel must not be used after this.
    delete dialog;
    QApplication::processEvents();
    // Covers the whole test: neither "Stop" nor the deletion may hand on the two selected files.
    EXPECT_TRUE(handed.isEmpty());
}

// Posts three payloads to the callback notification: a string, an unrelated web address and the
// app's own return address. Only the last may make the sheet ask the server again, which is
// measured by the hits on the connection route.
TEST_F(GoogleDrivePickerSheetTest, ASignInReturnIsAppliedAndChecksAgain)
{
    // Puts the demo server into the state in which the sheet shows the connect card, face 1,
    // instead of the file list.
    ASSERT_EQ(signedIn("POST", QStringLiteral("/api/homesim/connections/fresh"), QJsonObject()).status, 200);
    // Built without a window around it and with an empty attach callback, as this test neither
    // closes the sheet nor attaches anything.
    GoogleDrivePickerSheet sheet({"server", "claude", "conv-1"}, client(), sheetServices(), {});
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return sheet.face() == 1 && sheet.connectCard(); }));
    // The baseline is taken after the first check has led to the card; taken earlier, that check
    // would be counted as a reaction to the posts.
    const int checks = hits(QStringLiteral("/api/connections/google"));

    // The first payload has the wrong type and the second is a valid URL with a foreign scheme and
    // host, so each is turned away for a different reason.
    hub.post(QLatin1String(GoogleDrivePickerSheet::callbackNotification), QStringLiteral("not a url"));
    hub.post(QLatin1String(GoogleDrivePickerSheet::callbackNotification), QUrl(QStringLiteral("https://example.com/x")));
    QApplication::processEvents();
    EXPECT_EQ(hits(QStringLiteral("/api/connections/google")), checks);

    hub.post(QLatin1String(GoogleDrivePickerSheet::callbackNotification),
             QUrl(QStringLiteral("tolvane://connections/google/done?ok=1&email=demo@example.com")));
    // The applied result reloads the facts, then the check runs again.
    ASSERT_TRUE(waitUntil([&] { return hits(QStringLiteral("/api/connections/google")) >= checks + 2; }));
}

// Return has two meanings in the search field: with an unchanged query it picks the arrowed row,
// with a changed one it searches at once. The test goes through both, after checking that Return
// does nothing when there is neither.
TEST_F(GoogleDrivePickerSheetTest, ArrowKeysAndReturnPickARowOnceTheQueryIsSearched)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    SheetWindow* dialog = GoogleDrivePickerSheet::present({"server", "claude", "conv-1"}, client(), sheetServices(),
                                                          [this](const QList<SessionAttachment>& l) { handed.append(l); }, &window);
    auto* sheet = qobject_cast<GoogleDrivePickerSheet*>(dialog->frame());
    ASSERT_TRUE(sheet);
    // Also waits until nothing is loading, since the check after the first Return takes loading()
    // as the sign of a new search.
    ASSERT_TRUE(waitUntil([&] { return sheet->face() == 2 && sheet->fileModel()->rowCount() == 5 && !sheet->store()->loading(); }));
    auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("google-drive-search-field"));
    ASSERT_TRUE(field);
    field->setFocus();
    // Key handling depends on the field having focus, which arrives asynchronously with the
    // window's activation.
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));

    // Return with nothing arrowed and nothing new to search does nothing.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(sheet->store()->selectedCount(), 0);
    EXPECT_FALSE(sheet->store()->loading());

    // Down, Down, Return: the third row is picked (a file: selected).
    int fileRow = -1;
    // Looks for the first file, because Return on a folder would open it and select nothing.
    for (int i = 0; i < sheet->fileModel()->rowCount() && fileRow < 0; ++i)
        if (!sheet->fileModel()->file(i).isFolder) fileRow = i;
    ASSERT_GE(fileRow, 0);
    // The keyboard row starts at 0, so pressing Down fileRow times lands on it: for row 2, two
    // presses go 0, 1, 2.
    for (int i = 0; i < fileRow; ++i) QTest::keyClick(field, Qt::Key_Down);
    // With the file in row 0 the loop presses nothing and no row would be active. Down and then Up
    // activates the keyboard row and brings it back to 0.
    if (fileRow == 0) {
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Up);
    }
    EXPECT_TRUE(sheet->keyboardRowActive());
    EXPECT_EQ(sheet->keyboardRow(), fileRow);
    clock.advance(100); // past the Return window
    QTest::keyClick(field, Qt::Key_Return);
    // Kept as a copy, so it stays usable whatever happens to the model's rows.
    const GoogleDriveFile picked = sheet->fileModel()->file(fileRow);
    EXPECT_TRUE(sheet->store()->isSelected(picked)) << picked.name.toStdString();

    // A changed query: Return searches at once instead of picking; each
    // keystroke of the filter is recorded.
    int filterUses = 0;
    // The recorder is shared by the whole process and the lambda refers to a local variable, so it
    // is removed again as soon as the typing is done.
    FilterableRecorder::installShared([&](const FilterableFilterEvent&) { ++filterUses; });
    QTest::keyClicks(field, QStringLiteral("release"));
    FilterableRecorder::installShared({});
    // "release" has seven letters, so there is one event for each keystroke and none for the query
    // as a whole.
    EXPECT_EQ(filterUses, 7);
    clock.advance(100);
    QTest::keyClick(field, Qt::Key_Return);
    // Both conditions are needed: a search that is still pending is not loading yet, and one that
    // is loading is no longer pending.
    ASSERT_TRUE(waitUntil([&] { return !sheet->store()->loading() && !sheet->store()->isSearchPending(); }));
    // Still the one file from before: this Return searched and did not pick a row, and the new
    // listing kept the selection.
    EXPECT_EQ(sheet->store()->selectedCount(), 1);
    // Without this the loop below would pass on an empty list.
    ASSERT_GT(sheet->fileModel()->rowCount(), 0);
    for (int i = 0; i < sheet->fileModel()->rowCount(); ++i)
        EXPECT_TRUE(sheet->fileModel()->file(i).name.contains(QStringLiteral("release"), Qt::CaseInsensitive));
    dialog->close();
}
