/*
 * Drives a filterable grid of four tiles with simulated key presses and clicks. A test adjusts the
 * options, calls make() to build and show the grid, then types into its search field. The option
 * callbacks write queries, highlights, tile counts and picks into the fixture, and a recorder
 * collects match counts, so the assertions compare plain lists. Time comes from a manual clock,
 * which lets the repeated-Return case run without waiting.
 */
#include "FilterableTestSupport.h"

#include "TolvaneKit/components/filterable/FilterableGridContainer.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Grid = FilterableGridContainer<Row>;

// The callbacks made in defaults() capture this fixture's address, so it must stay in place and
// outlive the grid.
struct GridFixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ManualClock clock;
    RecordedEvents telemetry;
    QList<Row> all = rows({"Camera", "Files", "Photos", "Drive"});
    QList<Row> picks;
    QList<std::pair<QString, std::optional<QString>>> drawn; // (query, highlighted id)
    QList<qsizetype> drawnCounts;
    Grid* grid = nullptr;

    // Members are destroyed in reverse order, which would leave the window, declared first, until
    // last. Resetting it here destroys the grid while the clock and the lists its callbacks write
    // to still exist.
    ~GridFixture() { window.reset(); }

    Grid::Options defaults()
    {
        Grid::Options o;
        o.prompt = QStringLiteral("Search");
        o.emptyMessage = QStringLiteral("Nothing to attach");
        // Reads the current rows on each call, so a test can change them and then call refresh().
        o.items = [this](const QString& q) {
            return FilterableSearch::filter(all, q, [](const Row& r) { return QStringList{r.title}; });
        };
        o.onPick = [this](const Row& r) { picks.append(r); };
        o.recorder = telemetry.recorder();
        o.contentWidget = new QWidget;
        o.content = [this](const QString& q, const QList<Row>& v, const std::optional<QString>& id) {
            drawn.append({q, id});
            drawnCounts.append(v.size());
        };
        o.clock = &clock;
        return o;
    }

    void make(Grid::Options o)
    {
        auto* layout = new QVBoxLayout(window.get());
        // The window is the grid's parent and deletes it; the fixture's pointer does not own it.
        grid = new Grid(std::move(o), window.get());
        layout->addWidget(grid);
        showActive(window.get());
    }

    QLineEdit* field() const { return grid->searchBar()->field(); }
    void key(Qt::Key k) { QTest::keyClick(field(), k); }
};

} // namespace

TEST(FilterableGridContainer, TypingHighlightsTheBestMatchAndReturnPicksItOnce)
{
    GridFixture f;
    f.make(f.defaults());
    EXPECT_FALSE(f.drawn.last().second.has_value()) << "no highlight before an arrow or a query";
    QTest::keyClicks(f.field(), QStringLiteral("ph"));
    QTest::keyClick(f.field(), Qt::Key_Backspace);
    QTest::keyClick(f.field(), Qt::Key_Backspace);
    QTest::keyClicks(f.field(), QStringLiteral("e")); // Camera, Files, Drive
    QTest::keyClick(f.field(), Qt::Key_Backspace);
    QTest::keyClicks(f.field(), QStringLiteral("ph"));
    // The non-blank queries are "p", "ph", "p", "e", "p" and "ph". "e" matches three titles and
    // the others match one. The two changes to a blank field add no event, which leaves six.
    EXPECT_EQ(f.telemetry.counts(), (QList<qint64>{1, 1, 1, 3, 1, 1})) << "one event per non-blank change, with its match count";
    EXPECT_EQ(f.grid->activeIndex(), 0);
    EXPECT_EQ(f.drawn.last(), (std::pair<QString, std::optional<QString>>{QStringLiteral("ph"), QStringLiteral("Photos")}));
    f.key(Qt::Key_Return);
    // The second Return comes 30 after the first on the manual clock and adds no pick. The third
    // comes at 50 and is accepted, so the repeat guard must end after 30 and no later than 50.
    f.clock.advance(30);
    f.key(Qt::Key_Return);
    ASSERT_EQ(f.picks.size(), 1);
    EXPECT_EQ(f.picks[0].id, QStringLiteral("Photos"));
    f.clock.advance(20);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.picks.size(), 2);
}

TEST(FilterableGridContainer, BlankQueryNeedsAnArrowAndTheFirstArrowLightsTheSelection)
{
    GridFixture f;
    auto o = f.defaults();
    o.selectedID = QStringLiteral("Photos");
    f.make(o);
    // The selection sets the active index without lighting it, which is why Return picks nothing
    // yet.
    EXPECT_EQ(f.grid->activeIndex(), 2);
    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.picks.isEmpty());
    f.key(Qt::Key_Down);
    // The first arrow lights the selected tile and does not move. The next two go from 2 to 3 and
    // then wrap to 0, and Up wraps back to 3.
    EXPECT_EQ(f.grid->activeIndex(), 2);
    EXPECT_EQ(f.grid->highlightedID(), QStringLiteral("Photos"));
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down); // wraps
    EXPECT_EQ(f.grid->activeIndex(), 0);
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.grid->activeIndex(), 3);
    f.key(Qt::Key_Return);
    ASSERT_EQ(f.picks.size(), 1);
    EXPECT_EQ(f.picks[0].id, QStringLiteral("Drive"));
}

TEST(FilterableGridContainer, NoMatchesReplacesTheTilesAndClearsBackToTheSelection)
{
    GridFixture f;
    auto o = f.defaults();
    o.selectedID = QStringLiteral("Files");
    f.make(o);
    QTest::keyClicks(f.field(), QStringLiteral("zzz"));
    EXPECT_TRUE(f.grid->isShowingNoMatches());
    EXPECT_EQ(f.grid->noMatchesView()->messageLabel()->text(), QStringLiteral("Nothing to attach"));
    // Clearing has to reset the grid's query and the field's text together, and return the active
    // index to the selected "Files" at 1.
    QTest::mouseClick(f.grid->noMatchesView()->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(f.grid->isShowingNoMatches());
    EXPECT_EQ(f.grid->query(), QString());
    EXPECT_EQ(f.field()->text(), QString());
    EXPECT_EQ(f.grid->activeIndex(), 1);

    GridFixture g;
    auto custom = g.defaults();
    custom.hasAnyMatch = [](const QString&, const QList<Row>&) { return true; };
    // A negative count from the caller must be reported as 0, once for each of the three typed
    // letters.
    custom.matchCount = [](const QString&, const QList<Row>&) { return qsizetype(-4); };
    g.make(custom);
    QTest::keyClicks(g.field(), QStringLiteral("zzz"));
    EXPECT_FALSE(g.grid->isShowingNoMatches()) << "the caller says something matches";
    // The content callback still runs, with an empty list, because the caller's hasAnyMatch
    // overrides the lack of rows.
    EXPECT_EQ(g.drawnCounts.last(), 0);
    EXPECT_EQ(g.telemetry.counts(), (QList<qint64>{0, 0, 0}));
}

TEST(FilterableGridContainer, LeavingTheScreenEmptiesTheQuery)
{
    GridFixture f;
    f.make(f.defaults());
    QTest::keyClicks(f.field(), QStringLiteral("cam"));
    f.key(Qt::Key_Down);
    // Hiding must drop the query and the highlight at once; the field's text is checked after the
    // grid is shown again.
    f.grid->hide();
    EXPECT_EQ(f.grid->query(), QString());
    EXPECT_FALSE(f.grid->highlightActive());
    f.grid->show();
    EXPECT_EQ(f.field()->text(), QString());
}

TEST(FilterableGridContainer, ShrinkingClampsTheActiveTile)
{
    GridFixture f;
    f.make(f.defaults());
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Up);
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.grid->activeIndex(), 3);
    f.all = rows({"Camera", "Files"});
    // Changing the rows does not notify the grid, so refresh() makes it ask for them again. Index
    // 3 then clamps to 1, the last of two tiles, and to 0 once none are left.
    f.grid->refresh();
    EXPECT_EQ(f.grid->activeIndex(), 1);
    f.all.clear();
    f.grid->refresh();
    EXPECT_EQ(f.grid->activeIndex(), 0);
    EXPECT_FALSE(f.grid->isShowingNoMatches()) << "no query: no no-matches message even when empty";
}
