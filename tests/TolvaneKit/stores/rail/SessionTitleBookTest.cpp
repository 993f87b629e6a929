/*
 * Tests a book that turns a loaded list of sessions into lookups by the key "machine|cli|session":
 * titles, whole rows and the keys that are restarting. An update replaces all three from the new
 * list, and each has its own signal that comes when its content differs. A rename changes a title
 * between updates and is overwritten by the next one. The signal counts are running totals, so the
 * order of the steps within a test matters.
 */
#include "TolvaneKit/stores/rail/SessionTitleBook.h"

#include "tests/TolvaneKit/models/organizer/OrganizerTestSupport.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test::organizer;

namespace {

// Takes the row by value and returns the changed copy, so the caller's row stays without a restart
// state. The time is fixed, so rows built with the same state compare equal.
FleetSearchSession restarting(FleetSearchSession r, const QString& state)
{
    r.restart = SessionRestartStatus{state, QStringLiteral("2026-03-01T10:00:00Z"), std::nullopt};
    return r;
}

TEST(SessionTitleBook, StartsEmptyAndKeepsTheFirstRowOfAKey)
{
    SessionTitleBook book;
    // An unknown key gives no value, which differs from a known row with an empty title.
    EXPECT_EQ(book.title("mac|claude|s1"), std::nullopt);
    EXPECT_EQ(book.row("mac|claude|s1"), std::nullopt);
    EXPECT_FALSE(book.isRestarting("mac|claude|s1"));

    const FleetSearchSession first = row("mac", "claude", "s1", std::nullopt, "First");
    // Same key as the first row but another title and a restart state, so a leak from it would
    // show in one of the three checks below.
    const FleetSearchSession second = restarting(row("mac", "claude", "s1", std::nullopt, "Second"), "restarting");
    book.update({first, second});
    EXPECT_EQ(book.title("mac|claude|s1"), "First");
    EXPECT_EQ(book.row("mac|claude|s1"), first);
    EXPECT_FALSE(book.isRestarting("mac|claude|s1")) << "the second row's restart state is ignored";
}

TEST(SessionTitleBook, RestartStates)
{
    // Two exact words count as restarting. The match minds upper and lower case, so "Restarting"
    // does not, and neither does an empty state.
    const QList<std::pair<QString, bool>> cases{
        {"restarting", true}, {"still_starting", true}, {"Restarting", false}, {"restarted", false}, {"", false}};
    for (const auto& [state, expected] : cases) {
        // A new book for each state, so no result is left over from the case before.
        SessionTitleBook book;
        book.update({restarting(row("mac", "claude", "s1"), state), row("pi", "codex", "s2")});
        EXPECT_EQ(book.isRestarting("mac|claude|s1"), expected) << state.toStdString();
        EXPECT_FALSE(book.isRestarting("pi|codex|s2"));
    }
}

TEST(SessionTitleBook, SignalsOnlyForCollectionsThatChanged)
{
    SessionTitleBook book;
    QSignalSpy titles(&book, &SessionTitleBook::titlesChanged);
    QSignalSpy rows(&book, &SessionTitleBook::rowsChanged);
    QSignalSpy restarts(&book, &SessionTitleBook::restartingIDsChanged);

    const QList<FleetSearchSession> list{row("mac", "claude", "s1", std::nullopt, "One"), row("pi", "codex", "s2")};
    book.update(list);
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(restarts.count(), 0) << "still empty";

    book.update(list);
    // Still the 1 + 1 + 0 of the first update.
    EXPECT_EQ(titles.count() + rows.count() + restarts.count(), 2) << "the same list notifies nobody";

    // A change outside the title: only the rows signal.
    QList<FleetSearchSession> touched = list;
    // Tags are part of the row but not of the title, so the row count goes to 2 and the title
    // count stays at 1.
    touched[1].tags = QStringList{"new"};
    book.update(touched);
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(rows.count(), 2);

    QList<FleetSearchSession> restart = touched;
    restart[0] = restarting(restart[0], "still_starting");
    // The restart state belongs to the row and also fills the set of restarting keys, so two
    // signals come; the titles are the same and stay silent.
    book.update(restart);
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(rows.count(), 3);
    EXPECT_EQ(restarts.count(), 1);

    // An empty list is a real update: it clears all three collections, and each of them had
    // content, so each signals once more.
    book.update({});
    EXPECT_TRUE(book.titles().isEmpty());
    EXPECT_TRUE(book.rows().isEmpty());
    EXPECT_TRUE(book.restartingIDs().isEmpty());
    EXPECT_EQ(titles.count(), 2);
    EXPECT_EQ(rows.count(), 4);
    EXPECT_EQ(restarts.count(), 2);
}

TEST(SessionTitleBook, UntitledRowsUseTheDisplayTitle)
{
    SessionTitleBook book;
    const FleetSearchSession untitled = row("mac", "claude", "s1", std::nullopt, "");
    book.update({untitled});
    // The book stores what displayTitle() gives, so a row with an empty title still has something
    // to show.
    EXPECT_EQ(book.title("mac|claude|s1"), untitled.displayTitle());
    EXPECT_FALSE(book.title("mac|claude|s1")->isEmpty());
}

// A rename lasts until the next update, even one with the very list the book
// holds; a reload of an equal list (a fresh copy) changes and signals nothing;
// a changed row among many is found whatever its place.
TEST(SessionTitleBook, ARenameLastsUntilTheNextUpdateAndAnEqualReloadChangesNothing)
{
    SessionTitleBook book;
    QList<FleetSearchSession> list;
    for (int i = 0; i < 50; ++i) list << row("mac", "claude", QStringLiteral("s%1").arg(i), std::nullopt, QStringLiteral("Title %1").arg(i));
    book.update(list);
    QSignalSpy titles(&book, &SessionTitleBook::titlesChanged);
    QSignalSpy rows(&book, &SessionTitleBook::rowsChanged);

    // Changes the title alone: the rows signal stays at 0, and so the loaded row is as it was.
    book.rename("mac|claude|s7", "Renamed");
    EXPECT_EQ(book.title("mac|claude|s7"), "Renamed");
    EXPECT_EQ(titles.count(), 1);
    // The list is the one loaded before, yet the update must not be skipped as unchanged, or the
    // renamed title would stay.
    book.update(list);
    EXPECT_EQ(book.title("mac|claude|s7"), "Title 7") << "the loaded list's title again";
    EXPECT_EQ(titles.count(), 2);
    EXPECT_EQ(rows.count(), 0);

    QList<FleetSearchSession> fresh;
    // Copied row by row into a list with its own storage, so the rows are equal but the two lists
    // share no data.
    for (const FleetSearchSession& r : list) fresh << FleetSearchSession(r);
    book.update(fresh);
    EXPECT_EQ(titles.count() + rows.count(), 2) << "an equal reload notifies nobody";

    QList<FleetSearchSession> changed = list;
    // A change to one field of one row far down the list; the title stays, so the title count
    // remains 2.
    changed[41].cwd = QStringLiteral("/elsewhere");
    book.update(changed);
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(titles.count(), 2);
    ASSERT_TRUE(book.row("mac|claude|s41"));
    EXPECT_EQ(book.row("mac|claude|s41")->cwd, "/elsewhere");
    EXPECT_EQ(book.rows().size(), 50);
    // A row that was not touched is still there and equal to the loaded one.
    EXPECT_EQ(book.rows().value("mac|claude|s3"), list.at(3));
}

} // namespace
