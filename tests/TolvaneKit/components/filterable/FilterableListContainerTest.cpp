/*
 * Tests the assembled filterable list through its search field, rows and buttons. A case takes
 * default options from ListFixture, adjusts them, calls make, and then sends keys or clicks; it
 * reads back the visible rows, the active index, the highlight and the recorded picks. The fixture
 * also holds a manual clock, which decides whether two Returns count as one, and a telemetry
 * record of query changes. The options must be set before make, while later changes go through the
 * list's setters.
 */
#include "FilterableTestSupport.h"

#include "TolvaneKit/components/filterable/FilterableEmptyStateView.h"
#include "TolvaneKit/components/filterable/FilterableKeyboardNavigationModifier.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/components/filterable/FilterableNoMatchesView.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using namespace tolvane;
using namespace tolvane::test;

TEST(FilterableListContainer, TypingFiltersMovesTheActiveRowAndReportsEachNonBlankChange)
{
    ListFixture f;
    auto o = f.defaults(rows({"claude-sonnet", "gpt-4o", "gpt-4o-mini"}));
    f.make(o);
    ASSERT_TRUE(f.list->searchHasFocus());
    EXPECT_EQ(f.visible(), (QStringList{"claude-sonnet", "gpt-4o", "gpt-4o-mini"}));

    f.type(QStringLiteral("gpt4o"));
    EXPECT_EQ(f.visible(), (QStringList{"gpt-4o", "gpt-4o-mini"}));
    // Filtering puts the active row on the best match. The highlight flag stays off because no
    // arrow was pressed, yet the highlight is shown, since a query is enough for that.
    EXPECT_EQ(f.list->activeIndex(), 0);
    EXPECT_FALSE(f.list->highlightActive());
    EXPECT_TRUE(f.list->shouldShowHighlight());
    // One event per keystroke, each with its match count: g, gp, gpt, gpt4, gpt4o.
    EXPECT_EQ(f.telemetry.counts(), (QList<qint64>{2, 2, 2, 2, 2}));

    // Deleting reports each change that leaves text; the empty and the blank
    // (spaces only) query report nothing.
    f.telemetry.events.clear();
    // Five deletions pass through gpt4, gpt, gp, g and the empty query, so only four events
    // arrive, each with two matches.
    for (int i = 0; i < 5; ++i) f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.telemetry.counts(), (QList<qint64>{2, 2, 2, 2}));
    f.telemetry.events.clear();
    f.type(QStringLiteral("  "));
    EXPECT_TRUE(f.telemetry.events.isEmpty());
    EXPECT_EQ(f.visible().size(), 3);
    // The two spaces are still in the field, so the queries are spaces plus z, then spaces plus
    // zz. Both have text and report 0 matches.
    f.type(QStringLiteral("zz"));
    EXPECT_EQ(f.telemetry.counts(), (QList<qint64>{0, 0}));
    EXPECT_TRUE(f.list->isShowingEmptyState());
}

TEST(FilterableListContainer, ArrowsWrapSkipDisabledRowsAndReturnPicks)
{
    ListFixture f;
    QList<Row> items = rows({"alpha", "beta", "gamma", "delta"});
    items[1].disabled = true;
    f.make(f.defaults(items));

    // Blank query, no arrow yet: Return picks nothing.
    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.picks.isEmpty());

    f.key(Qt::Key_Down); // 0 -> 2, skipping the disabled row
    EXPECT_TRUE(f.list->highlightActive());
    EXPECT_EQ(f.list->activeIndex(), 2);
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.list->activeIndex(), 3);
    f.key(Qt::Key_Down); // wraps
    EXPECT_EQ(f.list->activeIndex(), 0);
    f.key(Qt::Key_Up); // wraps up from 0 to the last row
    EXPECT_EQ(f.list->activeIndex(), 3);
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.list->activeIndex(), 2);
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.list->activeIndex(), 0);

    // The highlight is on row 0 after the arrows, so Return now picks, unlike the Return before
    // any arrow.
    f.key(Qt::Key_Return);
    ASSERT_EQ(f.picks.size(), 1) << "both roads of one Return pick once";
    EXPECT_EQ(f.picks[0].title, QStringLiteral("alpha"));
}

TEST(FilterableListContainer, ReturnWithAQueryPicksTheBestMatchAtOnce)
{
    ListFixture f;
    // The longer gpt-4o-mini stands first in the source, so picking gpt-4o shows that matches are
    // ranked and not just kept in list order.
    f.make(f.defaults(rows({"claude-sonnet", "gpt-4o-mini", "gpt-4o"})));
    f.type(QStringLiteral("gpt4o"));
    f.key(Qt::Key_Return);
    ASSERT_EQ(f.picks.size(), 1);
    EXPECT_EQ(f.picks[0].title, QStringLiteral("gpt-4o"));
}

TEST(FilterableListContainer, TwoReturnsInsideTheWindowPickOnce)
{
    ListFixture f;
    f.make(f.defaults(rows({"one", "two"})));
    f.type(QStringLiteral("o"));
    f.key(Qt::Key_Return);
    // At 30 ms the second Return falls inside the window and is dropped. It does not restart the
    // window: at 50 ms the third is only 20 ms after the dropped one and still picks.
    f.clock.advance(30);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.picks.size(), 1);
    f.clock.advance(20); // 50 ms after the first accepted Return
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.picks.size(), 2);
}

TEST(FilterableListContainer, EscapeClearsANonBlankQueryAndPassesOnWhenEmpty)
{
    ListFixture f;
    int clears = 0;
    auto o = f.defaults(rows({"a", "b", "c"}));
    o.onClearQuery = [&] { ++clears; };
    o.selectedID = QStringLiteral("c");
    f.make(o);
    EXPECT_EQ(f.list->activeIndex(), 2);

    // Spaces alone are a blank query for filtering, but Escape still has text to clear.
    f.type(QStringLiteral("  "));
    // Sent as an event object and not through the key helper, so that its accepted flag can be
    // read afterwards.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.field(), &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_EQ(f.list->query(), QString());
    EXPECT_EQ(f.field()->text(), QString());
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(f.list->highlightActive());
    EXPECT_EQ(f.list->activeIndex(), 2) << "the cleared query puts the active row back on the selection";

    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.field(), &again);
    EXPECT_FALSE(again.isAccepted()) << "Escape with an empty query goes on to the window";
    EXPECT_EQ(clears, 1);
}

TEST(FilterableListContainer, FirstArrowShowsTheSelectedRowBeforeMoving)
{
    ListFixture f;
    auto o = f.defaults(rows({"a", "b", "c"}));
    // A selected row makes the first arrow stop on it: Down lights row 1 and the second Down moves
    // to 2. Without a selection the first arrow moves at once, as other cases here rely on.
    o.selectedID = QStringLiteral("b");
    f.make(o);
    EXPECT_EQ(f.list->activeIndex(), 1);
    EXPECT_FALSE(f.list->shouldShowHighlight());
    f.key(Qt::Key_Down);
    EXPECT_TRUE(f.list->highlightActive());
    EXPECT_EQ(f.list->activeIndex(), 1);
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.list->activeIndex(), 2);
    f.key(Qt::Key_Return);
    ASSERT_EQ(f.picks.size(), 1);
    EXPECT_EQ(f.picks[0].id, QStringLiteral("c"));
}

TEST(FilterableListContainer, SubmitQueryRunsTheCallersSearchUntilTheOwnerMovesTheHighlight)
{
    ListFixture f;
    int submits = 0;
    auto o = f.defaults(rows({"one", "two"}));
    // The caller does the searching, so typed text leaves both rows in place and Return goes to
    // the submit handler.
    o.filterLocally = false;
    o.onSubmitQuery = [&] { ++submits; };
    f.make(o);

    f.type(QStringLiteral(" tw "));
    f.key(Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    // The spaces around the typed text are trimmed before it is stored as submitted.
    EXPECT_EQ(f.list->lastSubmittedQuery(), QStringLiteral("tw"));
    EXPECT_TRUE(f.picks.isEmpty());

    // Moves well past the repeat window, so the ignored Return below is due to the unchanged query
    // and not to timing.
    f.clock.advance(1000);
    f.key(Qt::Key_Return);
    EXPECT_EQ(submits, 1) << "unchanged query and no arrow: nothing";
    EXPECT_TRUE(f.picks.isEmpty());

    // The arrow turns the highlight on, and from then on Return picks the active row instead of
    // submitting.
    f.key(Qt::Key_Down);
    f.clock.advance(1000);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.picks.size(), 1);

    f.clock.advance(1000);
    // The field now holds tw o after trimming, which differs from the submitted tw. The edit also
    // takes Return back from picking to submitting, although an arrow was pressed before.
    f.type(QStringLiteral("o"));
    f.key(Qt::Key_Return);
    EXPECT_EQ(submits, 2) << "an edited query submits again";

    // A pending search makes Return submit even with an unchanged query; its
    // end counts the query as submitted.
    f.clock.advance(1000);
    f.list->setIsSearchPending(true);
    f.key(Qt::Key_Return);
    EXPECT_EQ(submits, 3);
    f.list->setIsSearchPending(false);
    EXPECT_EQ(f.list->lastSubmittedQuery(), QStringLiteral("tw o"));
}

TEST(FilterableListContainer, LoadingWithoutSubmitIgnoresReturn)
{
    ListFixture f;
    auto o = f.defaults(rows({"one"}));
    o.isLoading = true;
    f.make(o);
    // The row matches and a query is present, so Return would pick here if the list were not
    // loading.
    f.type(QStringLiteral("one"));
    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.picks.isEmpty());
}

TEST(FilterableListContainer, GroupingMakesSectionsInOrderOfFirstMatch)
{
    ListFixture f;
    // Group names are trimmed: "  Fruit " and "Fruit" share one section, while "" and "  " both
    // mean no group. First appearances give the order Fruit, ungrouped, Roots.
    QList<Row> items = {{"1", "apple pie", false, "  Fruit "}, {"2", "carrot", false, ""}, {"3", "apple tart", false, "Fruit"},
        {"4", "beet", false, "Roots"}, {"5", "apple juice", false, "  "}};
    auto o = f.defaults(items);
    o.groupBy = [](const Row& r) -> std::optional<QString> { return r.group; };
    f.make(o);
    const auto& sections = f.list->displayedSections();
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].id, QStringLiteral("Fruit"));
    EXPECT_EQ(sections[0].title, QStringLiteral("Fruit"));
    // The leading null character keeps this id apart from a caller's group that is really named
    // "ungrouped".
    EXPECT_EQ(sections[1].id, QString(QChar(u'\0')) + QStringLiteral("ungrouped"));
    EXPECT_FALSE(sections[1].title.has_value());
    EXPECT_EQ(titles(sections[1].items), (QStringList{"carrot", "apple juice"}));
    EXPECT_EQ(sections[2].id, QStringLiteral("Roots"));

    // Only the fifth row matches and its group is blank, so one untitled section remains and the
    // empty ones are gone.
    f.type(QStringLiteral("juice"));
    ASSERT_EQ(f.list->displayedSections().size(), 1);
    EXPECT_FALSE(f.list->displayedSections()[0].title.has_value());

    // A sections builder alone decides: no filtering, no grouping.
    ListFixture g;
    auto built = g.defaults(items);
    built.groupBy = [](const Row& r) -> std::optional<QString> { return r.group; };
    int fieldCalls = 0;
    // Counts how often a row's searchable text is asked for. Zero calls after typing show that the
    // source rows were not filtered, even though grouping and items are set too.
    built.fields = [&](const Row& r) {
        ++fieldCalls;
        return QStringList{r.title};
    };
    built.sectionsBuilder = [](const QString& q) {
        return QList<FilterableSection<Row>>{{QStringLiteral("s"), QStringLiteral("Query ") + q, rows({"x"}), false}};
    };
    g.make(built);
    g.type(QStringLiteral("zz"));
    EXPECT_EQ(fieldCalls, 0);
    ASSERT_EQ(g.list->displayedSections().size(), 1);
    EXPECT_EQ(g.list->displayedSections()[0].title, QStringLiteral("Query zz"));
}

TEST(FilterableListContainer, NoMatchesOffersClearFilterThatReturnsToTheSelection)
{
    ListFixture f;
    int clears = 0;
    auto o = f.defaults(rows({"a", "b"}));
    // The selection sits on row 1, so the final index tells a return to the selection from a plain
    // reset to 0.
    o.selectedID = QStringLiteral("b");
    o.onClearQuery = [&] { ++clears; };
    f.make(o);
    f.type(QStringLiteral("zzz"));
    auto* empty = f.list->findChild<FilterableNoMatchesView*>(QStringLiteral("filterable-picker-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("No matches"));
    EXPECT_EQ(empty->messageLabel()->palette().color(QPalette::WindowText), FilterableLook::secondary(empty->messageLabel()));
    QAbstractButton* clear = f.list->findChild<QAbstractButton*>(QStringLiteral("filterable-picker-clear-filter"));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("Clear filter"));
    EXPECT_EQ(clear->accessibleName(), QStringLiteral("Clear filter"));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(f.list->query(), QString());
    EXPECT_EQ(f.field()->text(), QString());
    EXPECT_EQ(f.list->activeIndex(), 1);
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(f.list->isShowingEmptyState());
}

TEST(FilterableListContainer, EmptyCollectionMessageOnlyWithoutAQuery)
{
    ListFixture f;
    auto o = f.defaults({});
    o.emptyCollectionMessage = QStringLiteral("No options available.");
    f.make(o);
    // The empty state holds either the collection message or the no-matches view. With no query it
    // is the message, and the other pointer is null.
    auto* state = f.list->findChild<FilterableEmptyStateView*>();
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->collectionMessage(), nullptr);
    EXPECT_EQ(state->collectionMessage()->text(), QStringLiteral("No options available."));
    EXPECT_EQ(state->noMatches(), nullptr);
}

TEST(FilterableListContainer, SearchBarClearResetsAndReportsOnce)
{
    ListFixture f;
    int clears = 0;
    auto o = f.defaults(rows({"a", "b", "c"}));
    o.selectedID = QStringLiteral("c");
    o.onClearQuery = [&] { ++clears; };
    f.make(o);
    f.type(QStringLiteral("a"));
    // Only "a" matches, so Down has no other row to go to; it is pressed to turn the highlight on,
    // which the clear must turn off again.
    f.key(Qt::Key_Down);
    auto* clear = f.list->searchBar()->clearButton();
    ASSERT_TRUE(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(f.list->query(), QString());
    EXPECT_FALSE(f.list->highlightActive());
    EXPECT_EQ(f.list->activeIndex(), 2);
    EXPECT_EQ(clears, 1);
    // The button is shown only while there is text to clear.
    EXPECT_FALSE(clear->isVisible());
}

TEST(FilterableListContainer, ShrinkingListClampsTheActiveRow)
{
    ListFixture f;
    QList<Row> items = rows({"a", "b", "c", "d"});
    f.make(f.defaults(items));
    // With nothing selected the first arrow moves at once, and Up from 0 wraps to the last row.
    f.key(Qt::Key_Up); // to d (3)
    EXPECT_EQ(f.list->activeIndex(), 3);
    QList<Row> fewer = rows({"a", "b", "c"});
    // Index 3 does not exist among three rows, so the active row falls back to 2, the new last
    // one.
    f.list->setItems(fewer);
    EXPECT_EQ(f.list->activeIndex(), 2);
    // As many new items as before: no rule runs, the position stays.
    f.list->setItems(rows({"x", "y", "z"}));
    EXPECT_EQ(f.list->activeIndex(), 2);
    QList<Row> shorter = {{"a", "a", true}, {"b", "b", false}};
    // Index 2 is out of range for two rows. The last row, 1, is enabled and is taken, although row
    // 0 is disabled.
    f.list->setItems(shorter);
    EXPECT_EQ(f.list->activeIndex(), 1) << "last row if enabled, else the first enabled";
}

TEST(FilterableListContainer, SelectionChangeMovesTheActiveRowOnlyWhenIdle)
{
    ListFixture f;
    f.make(f.defaults(rows({"a", "b", "c"})));
    // Neither a query nor a highlight is present, so the active row follows the new selection.
    f.list->setSelectedID(QStringLiteral("c"));
    EXPECT_EQ(f.list->activeIndex(), 2);
    // The index counts visible rows, so the only match "b" is row 0 here, although it is item 1 in
    // the source. The new selection "a" is filtered out and does not take over.
    f.type(QStringLiteral("b"));
    f.list->setSelectedID(QStringLiteral("a"));
    EXPECT_EQ(f.list->activeIndex(), 0) << "the match stays the active row while filtering";
    EXPECT_EQ(f.visible(), QStringList{"b"});
}

TEST(FilterableListContainer, RowsSharingAnIdentityAreHighlightedAsTheFirst)
{
    ListFixture f;
    QList<Row> items = {{"x", "first"}, {"y", "other"}, {"x", "second"}};
    f.make(f.defaults(items));
    auto* model = f.list->body()->model();
    const auto highlighted = [&] {
        QList<bool> out;
        // Item positions and model rows are different numbers, so the item is converted by
        // rowOfItem before its index is built.
        for (qsizetype i = 0; i < 3; ++i) out << model->data(model->index(model->rowOfItem(i)), FilterableRowsModel::HighlightedRole).toBool();
        return out;
    };
    EXPECT_EQ(highlighted(), (QList<bool>{false, false, false})) << "no highlight before an arrow or a query";
    f.key(Qt::Key_Down); // the first arrow moves 0 -> 1 (nothing selected)
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.list->activeIndex(), 0);
    // Rows 0 and 2 share the identity "x", so both carry the highlight while the first of them is
    // active.
    EXPECT_EQ(highlighted(), (QList<bool>{true, false, true}));
    f.key(Qt::Key_Up); // to the later "x"
    EXPECT_EQ(f.list->activeIndex(), 2);
    // Row 2 is active now, but it is not the first holder of "x", so no row carries the highlight,
    // itself included.
    EXPECT_EQ(highlighted(), (QList<bool>{false, false, false}));
}

TEST(FilterableListContainer, ClicksPickEnabledRowsOnly)
{
    ListFixture f;
    QList<Row> items = rows({"a", "b"});
    items[1].disabled = true;
    f.make(f.defaults(items));
    auto* view = f.list->body()->view();
    auto* model = f.list->body()->model();
    // An item view receives mouse events on its viewport, and visualRect is in viewport
    // coordinates, so the click must go there and not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(model->rowOfItem(1))).center());
    EXPECT_TRUE(f.picks.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(model->rowOfItem(0))).center());
    ASSERT_EQ(f.picks.size(), 1);
    EXPECT_EQ(f.picks[0].id, QStringLiteral("a"));
    EXPECT_TRUE(f.field()->hasFocus()) << "a click leaves the focus in the search field";
}

TEST(FilterableListContainer, WithoutSearchBarTheListTakesTheKeys)
{
    ListFixture f;
    auto o = f.defaults(rows({"a", "b"}));
    o.showsSearchBar = false;
    f.make(o);
    EXPECT_EQ(f.list->searchBar(), nullptr);
    auto* view = f.list->body()->view();
    // There is no search field to hold the focus, so the view needs it before the list will react
    // to keys.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(f.list->activeIndex(), 1);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(f.picks.size(), 1);
    EXPECT_EQ(f.picks[0].id, QStringLiteral("b"));
}

TEST(FilterableListContainer, LongListsBuildNoWidgetPerRow)
{
    ListFixture f;
    QList<Row> items;
    for (int i = 0; i < 10'000; ++i) items.append({QString::number(i), QStringLiteral("row %1").arg(i)});
    auto o = f.defaults(items);
    o.bottomContent = [] { return new QPushButton(QStringLiteral("Bottom")); };
    f.make(o);
    auto* view = f.list->body()->view();
    const auto childWidgets = [&] {
        // Widgets given up with deleteLater live on until their deferred delete is delivered.
        // Flushing those events first keeps them out of the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view->viewport()->findChildren<QWidget*>().size();
    };
    EXPECT_EQ(f.list->visibleItemCount(), 10'000);
    // The bound is the same small number for ten thousand rows, for the filtered list and after
    // scrolling, so it would break if rows had widgets of their own.
    EXPECT_LE(childWidgets(), 4);
    f.type(QStringLiteral("row 99"));
    // The expected count comes from running the same search over the same items, so the test does
    // not depend on how loosely "row 99" matches.
    EXPECT_EQ(f.list->visibleItemCount(), FilterableSearch::filter(items, QStringLiteral("row 99"), o.fields).size());
    EXPECT_LT(f.list->visibleItemCount(), 10'000);
    EXPECT_LE(childWidgets(), 4);
    // Six deletions, one for each character of "row 99", bring the whole list back.
    for (int i = 0; i < 6; ++i) f.key(Qt::Key_Backspace);
    f.key(Qt::Key_Up); // to the last of 10,000 rows: scrolled into view, still painted lazily
    EXPECT_EQ(f.list->activeIndex(), 9'999);
    EXPECT_LE(childWidgets(), 4);
    // Touching the viewport is enough: the last row may be cut off at an edge and still counts as
    // scrolled into view.
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(f.list->body()->model()->index(f.list->body()->model()->rowOfItem(9'999)))));
}
