// The side panel's lists as their user meets them. The To Do tab: rows
// painted by one delegate (no widget per entry), clicks on the painted check
// box, text and test buttons, the one open row as a widget that keeps its
// typed note through a poll, a refused noted answer reopening the note, the
// keyboard, and the sort menu. Links: web links open outside, any other
// scheme is refused with a notice in the panel.
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/views/sidepanel/RailCard.h"
#include "TolvaneKit/views/sidepanel/RailFilesView.h"
#include "TolvaneKit/views/sidepanel/RailRowList.h"
#include "TolvaneKit/views/sidepanel/RailListView.h"
#include "TolvaneKit/views/sidepanel/RailTodoDelegate.h"
#include "TolvaneKit/views/sidepanel/RailTodoListModel.h"
#include "TolvaneKit/views/sidepanel/RailTodoView.h"
#include "TolvaneKit/views/sidepanel/SessionRailView.h"
#include "tests/TolvaneKit/views/sidepanel/SidePanelFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

const QString kTodoRailPath = QStringLiteral("/api/home/session-rail");

// Adds a window and click helpers for rows that have no widgets of their own. A test calls
// openTodoTab() first; it fills in store and placement, which are null until then.
class SidePanelLists : public test::SidePanelFixture {
protected:
    void SetUp() override
    {
        SidePanelFixture::SetUp();
        // The base fixture does not clear this key, and a stored value could change which rows the
        // To Do tab lists.
        Preferences().remove(RailTodoView::showCrossedOffKey);
    }

    /// The panel beside a `width` pt surface (docked from 560), on its To Do tab.
    RailTodoView* openTodoTab(int width = 900)
    {
        auto* surface = new QWidget();
        RailHost* host = wrapSurface(surface);
        RailPlacement* placement = host->placement(surface);
        // The window now owns the placement and what lies inside it. As a member of the derived
        // class it is destroyed before the clock, URL opener and session in the base class, which
        // the host still points to.
        placement->setParent(&window);
        window.resize(width, 900);
        placement->setGeometry(0, 0, width, 900);
        // The local variable hides the member of the same name, hence the explicit this.
        this->placement = placement;
        window.show();
        // Every early exit returns null, which the tests turn into a failure by asserting on the
        // result.
        if (!QTest::qWaitForWindowExposed(&window)) return nullptr;
        store = host->store();
        store->setOpen(true, QStringLiteral("pill"));
        // The tab is switched after the first load and the slide are over, so the list has its
        // rows and its final place when a test starts clicking.
        if (!test::waitUntil([&] { return store->loaded(); })) return nullptr;
        settle(placement);
        store->setTab(RailTab::todo);
        // Lets the panel react to the new tab before its To Do view is looked up.
        QCoreApplication::processEvents();
        return placement->panel()->findChild<RailTodoView*>();
    }

    /// Clicks the painted row `key` at `offset` from its top-left corner.
    void clickRow(RailTodoView* todo, const QString& key, QPoint offset)
    {
        const int row = todo->model()->rowOf(key);
        ASSERT_GE(row, 0) << key.toStdString();
        const QRect rect = todo->list()->visualRect(todo->model()->index(row));
        QTest::mouseClick(todo->list()->viewport(), Qt::LeftButton, {}, rect.topLeft() + offset);
    }

    /// Clicks the painted button titled `title` of the open test `key`.
    void clickTestButton(RailTodoView* todo, const QString& key, const QString& title)
    {
        const int row = todo->model()->rowOf(key);
        ASSERT_GE(row, 0);
        const QRect rect = todo->list()->visualRect(todo->model()->index(row));
        // Probes the row on a 4 pixel grid and clicks the first point that hits. In a row starting
        // at (0, 100) it tries (0, 100), (4, 100), (8, 100) and so on, then the line at 104. A
        // button narrower or lower than 4 pixels could slip through.
        for (int y = rect.top(); y < rect.bottom(); y += 4)
            for (int x = rect.left(); x < rect.right(); x += 4) {
                const RailTodoDelegate::Hit hit = RailTodoDelegate::hitTest(*todo->model()->rowValue(row), rect, QPoint(x, y));
                // Maps the visible title to the hit region. A title outside these four matches
                // nothing and ends in the failure below.
                const bool wanted = (title == QLatin1String("Working") && hit == RailTodoDelegate::Hit::working)
                                    || (title == QLatin1String("Not working") && hit == RailTodoDelegate::Hit::notWorking)
                                    || (title == QLatin1String("Can't test") && hit == RailTodoDelegate::Hit::cantTest)
                                    || (title == QLatin1String("Change") && hit == RailTodoDelegate::Hit::change);
                if (wanted) {
                    QTest::mouseClick(todo->list()->viewport(), Qt::LeftButton, {}, QPoint(x, y));
                    return;
                }
            }
        FAIL() << "no painted " << title.toStdString() << " on " << key.toStdString();
    }

    QList<homesim::SimRequest> requests(const QString& tail) { return server().requestsTo(kTodoRailPath + tail); }

    QWidget window;
    RailStore* store = nullptr;
    RailPlacement* placement = nullptr;
};

} // namespace

TEST_F(SidePanelLists, RowsArePaintedAndClicksReachTheServer)
{
    RailTodoView* todo = openTodoTab();
    ASSERT_TRUE(todo);
    ASSERT_EQ(todo->entryIds(), (QStringList{"todo-td-2", "test-ts-1", "test-ts-2", "todo-td-6", "todo-td-1"}));
    EXPECT_TRUE(todo->list()->viewport()->findChildren<RailCard*>().isEmpty()) << "closed rows are painted, not widgets";
    EXPECT_EQ(todo->model()->data(todo->model()->index(0), Qt::AccessibleTextRole).toString(),
              "Decide whether to keep the old snapshots, Needs you, Today 10:05 AM")
        << "a screen reader hears the row";

    // The painted check box crosses the to-do off.
    clickRow(todo, QStringLiteral("todo-td-2"), QPoint(RailCard::padding + 15, RailCard::padding + 15));
    // The click returns before the request has arrived, so its body can be read after this wait
    // and not sooner.
    ASSERT_TRUE(test::waitUntil([&] { return !requests(QStringLiteral("/todos/td-2")).isEmpty(); }));
    EXPECT_EQ(requests(QStringLiteral("/todos/td-2")).first().json().toObject().value("state").toString(), "done");
    EXPECT_TRUE(todo->openRowId().isEmpty()) << "the check box does not expand the row";

    // A click on its text expands the to-do into the one row widget, with where it came from.
    clickRow(todo, QStringLiteral("todo-td-1"), QPoint(120, RailCard::padding + 6));
    ASSERT_EQ(todo->openRowId(), "todo-td-1");
    auto* detail = todo->openRow()->findChild<QLabel*>(QStringLiteral("rail-todo-detail"));
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_TRUE(detail->text().startsWith(QStringLiteral("\u201CI can order a 4 TB drive")));
    // cardHeight() is the height of the same row when painted closed at this width; the open
    // widget has to exceed it to make room for the detail.
    EXPECT_GT(todo->openRow()->height(), RailTodoDelegate::cardHeight(*todo->model()->rowValue(todo->model()->rowOf("todo-td-1")),
                                                                      todo->list()->viewport()->width()))
        << "the open row is as tall as its content";

    // "Not working" on a painted test opens its note box instead; the typed note survives a poll.
    clickTestButton(todo, QStringLiteral("test-ts-1"), QStringLiteral("Not working"));
    // There is a single open row, so opening the test takes the place of the to-do expanded above.
    ASSERT_EQ(todo->openRowId(), "test-ts-1");
    auto* note = todo->openRow()->findChild<QPlainTextEdit*>(QStringLiteral("rail-test-note"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->hasFocus());
    QTest::keyClicks(note, QStringLiteral("The job froze at 40%"));
    // The pointer is kept to show that the refresh leaves the very same widget in place. A rebuilt
    // row would need its text, cursor and focus restored.
    QWidget* openBefore = todo->openRow();
    // Calling refresh() directly does the work of a poll without waiting for a timer.
    test::runTask(store->refresh());
    QCoreApplication::processEvents();
    EXPECT_EQ(todo->openRow(), openBefore) << "a poll keeps the open row";
    EXPECT_EQ(note->toPlainText(), "The job froze at 40%");
    QTest::mouseClick(todo->openRow()->findChild<QPushButton*>(QStringLiteral("rail-test-send")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !requests(QStringLiteral("/tests/ts-1")).isEmpty(); }));
    const QJsonObject sent = requests(QStringLiteral("/tests/ts-1")).first().json().toObject();
    // The button titled "Not working" travels as the result "problem".
    EXPECT_EQ(sent.value("result").toString(), "problem");
    EXPECT_EQ(sent.value("note").toString(), "The job froze at 40%");
    // The row has to close and the model has to take up the answer. The id is tested first, so the
    // model is looked at once the row has closed.
    ASSERT_TRUE(test::waitUntil([&] {
        return todo->openRowId().isEmpty()
               && todo->model()->rowValue(todo->model()->rowOf("test-ts-1"))->kind == RailTodoRowValue::Kind::answeredTest;
    })) << "the answered test is painted again";
    // Widgets released with deleteLater() are not deleted by processEvents() at this loop level,
    // so the deletion is forced here; otherwise the closed card could still be found as a child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(todo->list()->viewport()->findChildren<RailCard*>().isEmpty()) << "closed rows leave no widget behind";
}

TEST_F(SidePanelLists, ARefusedNotedAnswerOpensTheNoteAgainAsTyped)
{
    RailTodoView* todo = openTodoTab();
    ASSERT_TRUE(todo);
    // Replaces the demo's answer for this one test with a refusal: status 409 and "ok" false.
    server().route("POST", kTodoRailPath + QStringLiteral("/tests/ts-2"), [](const homesim::SimRequest&) {
        return homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "tests are read-only right now"}}, 409);
    });
    // This test has been answered in the demo data, so it offers "Change". The click turns it back
    // into an open test at once, with no wait for the server, and after that "Can't test" is
    // painted.
    clickTestButton(todo, QStringLiteral("test-ts-2"), QStringLiteral("Change"));
    ASSERT_EQ(todo->model()->rowValue(todo->model()->rowOf("test-ts-2"))->kind, RailTodoRowValue::Kind::openTest);
    clickTestButton(todo, QStringLiteral("test-ts-2"), QStringLiteral("Can't test"));
    ASSERT_EQ(todo->openRowId(), "test-ts-2");
    auto* note = todo->openRow()->findChild<QPlainTextEdit*>(QStringLiteral("rail-test-note"));
    ASSERT_TRUE(note);
    // The prompt fits the chosen answer, and the note may be left empty.
    EXPECT_EQ(note->placeholderText(), "Why can't you test it? (optional)");
    QTest::keyClicks(note, QStringLiteral("No access to the NAS"));
    QCoreApplication::processEvents();
    QTest::mouseClick(todo->openRow()->findChild<QPushButton*>(QStringLiteral("rail-test-send")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !requests(QStringLiteral("/tests/ts-2")).isEmpty(); }));
    // The row may close and be built anew while the answer is under way, so the note box is looked
    // up on each pass and the earlier note pointer is no longer used. openRow() can be null in
    // between.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* reopened = todo->openRow() ? todo->openRow()->findChild<QPlainTextEdit*>(QStringLiteral("rail-test-note")) : nullptr;
        return todo->openRowId() == "test-ts-2" && reopened && reopened->isVisible()
               && reopened->toPlainText() == "No access to the NAS";
    })) << "the note comes back as typed";
}

TEST_F(SidePanelLists, KeyboardAndSortMenu)
{
    RailTodoView* todo = openTodoTab();
    ASSERT_TRUE(todo);
    todo->list()->setFocus();
    // Keys act on the current row, so it is set explicitly; focus alone does not say which entry
    // is meant.
    todo->list()->setCurrentIndex(todo->model()->index(todo->model()->rowOf("todo-td-1")));
    QTest::keyClick(todo->list(), Qt::Key_Return);
    EXPECT_EQ(todo->openRowId(), "todo-td-1") << "Return expands the current to-do";
    QTest::keyClick(todo->list(), Qt::Key_Return);
    EXPECT_TRUE(todo->openRowId().isEmpty()) << "and collapses it again";
    // Space crosses the entry off while its row is closed, the keyboard's counterpart to clicking
    // the painted check box.
    QTest::keyClick(todo->list(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !requests(QStringLiteral("/todos/td-1")).isEmpty(); }));
    EXPECT_EQ(requests(QStringLiteral("/todos/td-1")).first().json().toObject().value("state").toString(), "done");

    // The row number is looked up again, because crossing off the to-do may have moved the
    // entries.
    todo->list()->setCurrentIndex(todo->model()->index(todo->model()->rowOf("test-ts-1")));
    QTest::keyClick(todo->list(), Qt::Key_Return);
    ASSERT_EQ(todo->openRowId(), "test-ts-1") << "Return opens a test so its buttons take the focus";
    auto* working = todo->openRow()->findChild<QPushButton*>(QStringLiteral("rail-test-ok"));
    ASSERT_TRUE(working);
    EXPECT_TRUE(working->hasFocus());

    // The order with no stored sort choice, since SetUp removed the key; the wait below looks for
    // any change from it.
    const QStringList newest = todo->entryIds();
    QTest::mouseClick(todo->sortMenu(), Qt::LeftButton);
    // The picker and the list are class templates, which cannot carry Q_OBJECT, so they need
    // dynamic_cast. The popover is an ordinary class and qobject_cast works on it.
    auto* picker = dynamic_cast<FilterablePickerRow<QString>*>(todo->sortMenu());
    ASSERT_TRUE(picker);
    auto* popover = qobject_cast<FilterablePopover*>(picker->presentedList());
    ASSERT_TRUE(popover) << "the sort menu opens its filterable list";
    auto* list = dynamic_cast<FilterableListContainer<FilterableOption<QString>>*>(popover->content());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->searchBar()->field()->placeholderText(), "Filter sort order");
    // Typing narrows the options to the wanted one, Down moves to it and Return picks it, all from
    // the search field.
    QTest::keyClicks(list->searchBar()->field(), QStringLiteral("oldest"));
    QTest::keyClick(list->searchBar()->field(), Qt::Key_Down);
    QTest::keyClick(list->searchBar()->field(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return todo->entryIds() != newest; }));
    // The stored value is the short "oldest", while the accessible name uses the full title.
    EXPECT_EQ(Preferences().string(RailTodoView::sortKey), "oldest");
    EXPECT_EQ(todo->sortMenu()->accessibleName(), "Sort To Do, Oldest first");
}

TEST_F(SidePanelLists, ALinkWithAnotherSchemeIsRefusedWithANotice)
{
    // Set before the panel opens, so that its first load already gets these two links and no
    // files.
    server().route("GET", kTodoRailPath + QStringLiteral("/files"), [](const homesim::SimRequest&) {
        return homesim::SimResponse::json(QJsonObject{
            {"files", QJsonArray()},
            {"sessionFiles", QJsonArray()},
            {"links", QJsonArray{QJsonObject{{"url", "https://example.com/kb/remount"}, {"label", "Why a disk goes read-only"}},
                                 QJsonObject{{"url", "file:///etc/passwd"}, {"label", "Local copy"}}}}});
    });
    // The Files section starts collapsed, as SetUp clears this key. Storing true before the panel
    // is built makes its links available without a click on the header.
    Preferences().setValue(RailSessionView::openKey(RailSessionSection::files), true);
    ASSERT_TRUE(openTodoTab());
    store->setTab(RailTab::session);
    QCoreApplication::processEvents();
    auto* panel = window.findChild<SessionRailView*>();
    ASSERT_TRUE(panel);
    auto* files = panel->findChild<RailFilesView*>();
    ASSERT_TRUE(files);
    RailRowList* links = files->linksList();
    ASSERT_EQ(links->model()->rowCount(), 2);
    QTest::mouseClick(links->viewport(), Qt::LeftButton, {}, links->visualRect(links->model()->index(0, 0)).center());
    // The opener belongs to the fixture and records the address, so no browser is started.
    EXPECT_EQ(urlOpener.opened, (QList<QUrl>{QUrl("https://example.com/kb/remount")}));
    EXPECT_FALSE(panel->notice()->isVisible());

    QTest::mouseClick(links->viewport(), Qt::LeftButton, {}, links->visualRect(links->model()->index(1, 0)).center());
    EXPECT_EQ(urlOpener.opened.size(), 1) << "a file link never reaches the desktop";
    EXPECT_TRUE(panel->notice()->isVisible());
    // The notice names the refused scheme together with its colon.
    EXPECT_EQ(panel->notice()->text(), "\"file:\" links do not open from Tolvane.");

    store->setTab(RailTab::todo);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->notice()->isVisible()) << "the notice goes with the tab";
}

TEST_F(SidePanelLists, AnOverlayClosesByADragThatStartsOnARowOrAButton)
{
    // One less than the 560 at which the panel docks, which makes it an overlay that a drag can
    // close.
    RailTodoView* todo = openTodoTab(559);
    ASSERT_TRUE(todo);
    ASSERT_TRUE(placement->isOverlay());
    // Sends a press, a move to half the distance and a release at the full distance. With dx 70
    // the pointer is seen at 35 and let go at 70, so the target gets a real movement and not just
    // two distant clicks.
    const auto drag = [&](QWidget* on, QPoint from, int dx) {
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        QTest::mouseMove(on, from + QPoint(dx / 2, 0));
        QTest::mouseRelease(on, Qt::LeftButton, {}, from + QPoint(dx, 0));
    };
    // On a painted row: a short drag is a click (the to-do expands), a long one closes.
    const QRect first = todo->list()->visualRect(todo->model()->index(todo->model()->rowOf("todo-td-1")));
    // Starts at x 80 to land on the text, right of the check box. The two distances lie on either
    // side of the 60 pt limit: 40 leaves the panel open, 70 closes it.
    drag(todo->list()->viewport(), first.topLeft() + QPoint(80, RailCard::padding + 6), 40);
    EXPECT_TRUE(store->isOpen()) << "40 pt is not enough";
    drag(todo->list()->viewport(), first.topLeft() + QPoint(80, RailCard::padding + 6), 70);
    EXPECT_FALSE(store->isOpen()) << "a drag over a row closes the overlay";

    // The drag above closed the panel, so it is opened again and left to come to rest before the
    // tab button is used.
    store->setOpen(true, QStringLiteral("pill"));
    settle(placement);
    QAbstractButton* pagesTab = placement->panel()->tabButton(RailTab::pages);
    ASSERT_TRUE(pagesTab);
    // Had the release counted as a click, the Pages tab would now be selected; the tab staying on
    // To Do shows that the drag took over the press.
    drag(pagesTab, QPoint(4, pagesTab->height() / 2), 70);
    EXPECT_FALSE(store->isOpen()) << "a drag that starts on a button closes too";
    EXPECT_EQ(store->tab(), RailTab::todo) << "and does not click it";
}
