// The composer's "+" panel: what a query keeps, the width and the tile
// arrangement, the highlight and Return, clicks, and the layout reports.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/composer/ComposerPlusMenu.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace tolvane {
namespace {

// Holds one panel in a real top-level window, with a clock that moves only when told to and two
// lists that record what the panel calls back. A test takes Options from defaults(), changes what
// it needs, hands them to make() once, and then drives the panel through type(), key() or mouse
// clicks. The outcome is read from calls, frames and shownTiles(). The callbacks capture this, so
// the fixture must not be copied or moved while the panel lives.
struct PlusFixture {
    // Members are destroyed in reverse order, so being declared first this would go last, after
    // the clock and the lists. The destructor's explicit reset turns that round.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ManualClock clock;
    QStringList calls;
    QList<std::pair<QString, QRectF>> frames;
    // Null until make() has run. The window owns the panel as its child widget, so nothing here
    // deletes it.
    ComposerPlusMenu* menu = nullptr;

    // The window goes first: the panel calls back into this fixture while it closes.
    ~PlusFixture() { window.reset(); }

    // The action writes "tile " plus the id into calls, which shows both which tile ran and how
    // many times. The id is captured by value because the reference may be gone when the tile is
    // pressed.
    ComposerPlusTile tile(const QString& id, const QString& title, const QString& symbol = QStringLiteral("folder.fill"))
    {
        return ComposerPlusTile::withSymbol(id, title, symbol, [this, id] { calls.append("tile " + id); });
    }

    ComposerPlusMenu::Options defaults(const QStringList& titles)
    {
        ComposerPlusMenu::Options o;
        // The id is the title in lower case, and the expected names build on it: "Files" becomes
        // "files", then "tile-files" as a navigation entry and "attachment-source-files" as an
        // object name.
        for (const QString& t : titles) o.tiles.append(tile(t.toLower(), t));
        o.onPickSkills = [this] { calls.append("skills"); };
        o.recorder = FilterableRecorder([](const FilterableFilterEvent&) {});
        // The panel measures time on the fixture's clock, so no time passes for it until a test
        // advances the clock.
        o.clock = &clock;
        return o;
    }

    // Call it once per fixture, since a widget takes only one layout. ASSERT_TRUE returns from
    // this method alone: after a failed wait the calling test still goes on, with menu already
    // set.
    void make(ComposerPlusMenu::Options o)
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        menu = new ComposerPlusMenu(std::move(o), window.get());
        // The alignment keeps the layout from stretching the panel over the 420-point window, so
        // the widths the tests read are the panel's own.
        layout->addWidget(menu, 0, Qt::AlignTop | Qt::AlignLeft);
        window->resize(420, 420);
        window->show();
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QLineEdit* field() const { return menu->grid()->searchBar()->field(); }
    // Replaces the query instead of adding to it: field and query are both emptied first, then the
    // text goes in key by key. "cam" therefore passes through "c" and "ca", and an empty text just
    // leaves the query blank.
    void type(const QString& text)
    {
        field()->clear();
        menu->setQuery(QString());
        QTest::keyClicks(field(), text);
    }
    // Each press ends with the clock moved on, so two calls in a row count as separate presses. A
    // test that wants a bounce has to send its keys without this helper.
    void key(Qt::Key k)
    {
        QTest::keyClick(field(), k);
        clock.advance(200); // past Return's debounce
    }
    QStringList shownTiles() const
    {
        QStringList out;
        for (ComposerPlusTileButton* t : menu->visibleTiles()) out.append(t->tile().id);
        return out;
    }
};

// The 16-point padding on both sides leaves 340 - 32 = 308, which a lone tile fills. Four tiles of
// about 70 take 280 of that and leave 28 for three gaps; at width 300, three of about 83 take 249
// of 268 and leave 19 for two.
TEST(ComposerPlusMenu, WidthAndTileArrangementFollowTheTileCount)
{
    struct Case {
        QStringList titles;
        QString query;
        int width;
        QStringList shown;
        bool oneRow;
        int columns; // distinct tile lefts
        int tileWidth;
    };
    const QList<Case> cases{
        {{"Photos", "Files", "Camera"}, "", 300, {"photos", "files", "camera"}, true, 3, 83},
        {{"Photos", "Files", "Camera", "Drive"}, "", 340, {"photos", "files", "camera", "drive"}, true, 4, 70},
        // A query that keeps one tile leaves the width and uses the compact tile.
        {{"Photos", "Files", "Camera", "Drive"}, "cam", 340, {"camera"}, true, 1, 308},
        // Five need 385 points in one row: two grid columns of 150.
        {{"Photos", "Files", "Camera", "Drive", "Notes"}, "", 340, {"photos", "files", "camera", "drive", "notes"}, false, 2, 150},
    };
    for (const Case& c : cases) {
        PlusFixture f;
        f.make(f.defaults(c.titles));
        // A blank case types nothing, so it measures the panel just as it was built.
        if (!c.query.isEmpty()) f.type(c.query);
        SCOPED_TRACE(c.titles.join(',').toStdString() + " / " + c.query.toStdString());
        EXPECT_EQ(f.menu->width(), c.width);
        EXPECT_EQ(f.shownTiles(), c.shown);
        EXPECT_EQ(f.menu->showsOneRow(), c.oneRow);
        QSet<int> lefts;
        for (ComposerPlusTileButton* t : f.menu->visibleTiles()) {
            // The set drops repeated positions, so its size is the number of columns and not of
            // tiles: five tiles in a two-column grid leave two entries.
            lefts.insert(t->x());
            // Sharing out the width seldom gives whole pixels, hence the tolerance of one.
            EXPECT_NEAR(t->width(), c.tileWidth, 1);
            EXPECT_EQ(t->style(), c.oneRow ? ComposerPlusTileButton::Style::compact : ComposerPlusTileButton::Style::tall);
            EXPECT_TRUE(t->isVisible());
            // Tiles stay inside the 16-point padding.
            const QRect inMenu(t->mapTo(f.menu, QPoint(0, 0)), t->size());
            // QRect::right() is left + width - 1, so a lone tile of 308 starting at 16 ends at
            // 323, against a limit of 340 - 16 = 324.
            EXPECT_GE(inMenu.left(), 16);
            EXPECT_LE(inMenu.right(), c.width - 16);
        }
        EXPECT_EQ(lefts.size(), c.columns);
    }
}

// Each case crosses a query with the Skills row on or off and the extra row with or without a
// search title. In the table the divider appears only where tiles and a row show together, and "no
// matches" only where tiles, Skills and extra are all gone. A query of spaces counts as blank and
// keeps everything.
TEST(ComposerPlusMenu, QueriesKeepTilesTheSkillsRowAndTheExtraRow)
{
    struct Case {
        bool skills;
        std::optional<QString> extraTitle;
        QString query;
        QStringList tiles;
        bool divider;
        bool skillsRow;
        bool extraRow;
        bool noMatches;
    };
    const QList<Case> cases{
        {true, std::nullopt, "", {"photos", "files", "camera"}, true, true, true, false},
        // The first letters of "Skills" keep no tile: the Skills row alone.
        {true, std::nullopt, "Skil", {}, false, true, true, false},
        {false, std::nullopt, "Skil", {}, false, false, true, false},
        // An extra row without a search title shows for every query.
        {false, std::nullopt, "zzzz", {}, false, false, true, false},
        {false, QString("Connectors"), "zzzz", {}, false, false, false, true},
        {false, QString("Connectors"), "conn", {}, false, false, true, false},
        {true, QString("Connectors"), "fil", {"files"}, false, false, false, false},
        {true, QString("Connectors"), "   ", {"photos", "files", "camera"}, true, true, true, false},
    };
    for (const Case& c : cases) {
        PlusFixture f;
        auto o = f.defaults({"Photos", "Files", "Camera"});
        // There is no separate switch for the Skills row: an empty callback removes it, even for a
        // query that would match it.
        if (!c.skills) o.onPickSkills = nullptr;
        o.extra = new ComposerPlusRow("Connectors", "cable.connector");
        o.extraSearchTitle = c.extraTitle;
        f.make(std::move(o));
        f.type(c.query);
        SCOPED_TRACE(c.query.toStdString());
        // Collected only for the failure message below, to show which entries the panel thought it
        // had.
        QStringList nav;
        for (const auto& e : f.menu->navEntries(f.menu->query())) nav.append(e.id);
        EXPECT_EQ(f.shownTiles().join(',').toStdString(), c.tiles.join(',').toStdString())
            << f.menu->query().toStdString() << " nav " << nav.join(',').toStdString();
        EXPECT_EQ(f.menu->showsTiles(), !c.tiles.isEmpty());
        EXPECT_EQ(f.menu->showsDivider(), c.divider);
        EXPECT_EQ(f.menu->showsSkills(), c.skillsRow);
        EXPECT_EQ(f.menu->showsExtra(), c.extraRow);
        EXPECT_EQ(f.menu->isShowingNoMatches(), c.noMatches);
        // What follows holds only with Skills off. The row must not exist at all, and no query may
        // list it, or the arrows and Return could land on an entry nobody sees.
        if (c.skills) continue;
        EXPECT_FALSE(f.menu->skillsRow());
        // navEntries() takes the query as an argument, so other queries can be tried without
        // typing them or changing the panel.
        for (const QString& q : {QString(), QString("s"), QString("skills"), c.query}) {
            bool listsSkills = false;
            for (const auto& e : f.menu->navEntries(q)) listsSkills = listsSkills || e.id == "skills";
            EXPECT_FALSE(listsSkills) << q.toStdString();
        }
    }
}

// One panel goes through three stages, a query for Skills, a query for a tile and then the arrows,
// with calls emptied between them so each comparison sees only its own stage. Comparing whole
// lists also catches an action that runs twice.
TEST(ComposerPlusMenu, ANonBlankQueryLightsTheFirstEntryAndReturnPicksItOnce)
{
    PlusFixture f;
    auto o = f.defaults({"Photos", "Files", "Camera"});
    o.extra = new ComposerPlusRow("Connectors", "cable.connector");
    o.extraSearchTitle = QString("Connectors");
    f.make(std::move(o));
    EXPECT_FALSE(f.menu->highlightedID()); // nothing until an arrow or a query
    f.type("Skil");
    EXPECT_EQ(f.menu->highlightedID(), QString("skills"));
    EXPECT_TRUE(f.menu->skillsRow()->isHighlighted());
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.calls, QStringList{"skills"});

    f.calls.clear();
    f.type("cam");
    EXPECT_EQ(f.menu->highlightedID(), QString("tile-camera"));
    EXPECT_TRUE(f.menu->tileButton("camera")->isHighlighted());
    EXPECT_FALSE(f.menu->tileButton("photos")->isHighlighted());
    // Sent without key(), so the clock stands still between the two presses and the second falls
    // inside the debounce.
    QTest::keyClick(f.field(), Qt::Key_Return);
    QTest::keyClick(f.field(), Qt::Key_Return); // a bounce of the same press
    EXPECT_EQ(f.calls, QStringList{"tile camera"});

    // The arrows walk the tiles, then the rows, in order, and wrap.
    // (The first arrow moves on from the first entry.)
    f.calls.clear();
    f.type("");
    QStringList walked;
    // There are five entries, and the first press already leaves tile-photos behind, so the fifth
    // press is the one that wraps back to it.
    for (int i = 0; i < 5; ++i) {
        f.key(Qt::Key_Down);
        walked.append(f.menu->highlightedID().value_or("-"));
    }
    EXPECT_EQ(walked.join(',').toStdString(), "tile-files,tile-camera,skills,extra,tile-photos");
    // Return on the extra row without an action does nothing.
    f.key(Qt::Key_Up);
    // Up from the first tile wraps the other way, to the last entry.
    EXPECT_EQ(f.menu->highlightedID(), QString("extra"));
    // The clock has moved on by 200 after each arrow, so the debounce cannot be what keeps calls
    // empty here.
    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.calls.isEmpty());
}

TEST(ComposerPlusMenu, ClicksRunTheTileOrTheSkillsAction)
{
    PlusFixture f;
    f.make(f.defaults({"Photos", "Files", "Camera"}));
    ComposerPlusTileButton* files = f.menu->tileButton("files");
    ASSERT_TRUE(files);
    EXPECT_EQ(files->objectName(), "attachment-source-files");
    QTest::mouseClick(files, Qt::LeftButton, {}, files->rect().center());
    QTest::mouseClick(f.menu->skillsRow(), Qt::LeftButton, {}, f.menu->skillsRow()->rect().center());
    // One list for both clicks checks the order too, and that neither action ran twice.
    EXPECT_EQ(f.calls, (QStringList{"tile files", "skills"}));
    EXPECT_EQ(f.menu->skillsRow()->objectName(), "composer-skills");
    EXPECT_EQ(f.menu->skillsRow()->height(), ComposerPlusRow::rowHeight);
    EXPECT_TRUE(f.menu->skillsRow()->hasTrailingChevron());
}

// With no tiles, no Skills callback and no extra row there is nothing to filter. A blank query
// must still not say "No matches"; that message waits for a query, and here a single letter brings
// it up.
TEST(ComposerPlusMenu, BlankWithNothingToShowIsOnlyTheSearchField)
{
    PlusFixture f;
    ComposerPlusMenu::Options o;
    o.recorder = FilterableRecorder([](const FilterableFilterEvent&) {});
    f.make(std::move(o));
    EXPECT_FALSE(f.menu->showsTiles());
    EXPECT_FALSE(f.menu->showsSkills());
    EXPECT_FALSE(f.menu->showsExtra());
    EXPECT_FALSE(f.menu->isShowingNoMatches());
    EXPECT_EQ(f.field()->placeholderText(), "Filter actions");
    EXPECT_EQ(f.field()->objectName(), "composer-plus-search");
    f.type("x");
    EXPECT_TRUE(f.menu->isShowingNoMatches());
    EXPECT_TRUE(f.menu->grid()->noMatchesView()->isVisible());
    EXPECT_EQ(f.menu->grid()->noMatchesView()->messageLabel()->text(), "No matches");
}

TEST(ComposerPlusMenu, TheLayoutReportsTheMenuAndEveryVisibleTileIconAndLabel)
{
    PlusFixture f;
    auto o = f.defaults({"Photos", "Files", "Camera", "Drive"});
    // Swaps one symbol icon for the drive icon, so both kinds are held to the same measurements.
    // Index 3 is Drive because defaults() keeps the order of the titles.
    o.tiles[3].icon = ComposerPlusIcon::drive();
    // Set before make(), so the reports of the first layout are caught as well.
    o.onLayout = [&f](const QString& name, const QRectF& frame) { f.frames.append({name, frame}); };
    f.make(std::move(o));
    QMap<QString, QRectF> last;
    // A name may be reported several times while the window settles. Inserting in order overwrites
    // the earlier frames, so the last one is what gets checked.
    for (const auto& [name, frame] : f.frames) last.insert(name, frame);
    EXPECT_EQ(last.value("menu"), QRectF(f.menu->rect()));
    for (const QString& id : QStringList{"photos", "files", "camera", "drive"}) {
        ASSERT_TRUE(last.contains("tile-" + id)) << id.toStdString();
        ASSERT_TRUE(last.contains("icon-" + id));
        ASSERT_TRUE(last.contains("label-" + id));
        const QRectF tile = last.value("tile-" + id);
        const QRectF icon = last.value("icon-" + id);
        const QRectF label = last.value("label-" + id);
        EXPECT_TRUE(tile.contains(icon) && tile.contains(label)) << id.toStdString();
        // Compact tiles: a 24-point icon box 12 below the top, centred; a 26.4-point label box 6 under it.
        EXPECT_DOUBLE_EQ(icon.width(), 24);
        // With the tile's top at 0 the icon runs from 12 to 36 and the label from 42 to 68.4.
        // These are QRectF values, whose bottom is exactly top + height, unlike QRect's.
        EXPECT_DOUBLE_EQ(icon.top() - tile.top(), 12);
        EXPECT_NEAR(icon.center().x(), tile.center().x(), 0.51);
        EXPECT_DOUBLE_EQ(label.top() - icon.bottom(), 6);
        EXPECT_DOUBLE_EQ(label.height(), 26.4);
    }
    // The menu plus tile, icon and label for each of four tiles makes 13, so a report under any
    // further name fails here.
    EXPECT_EQ(last.size(), 1 + 3 * 4);
    // A query reports only what it keeps.
    f.frames.clear();
    // The frames are read straight after this call, so the panel must report its new layout before
    // setQuery() returns.
    f.menu->setQuery("files");
    QSet<QString> names;
    for (const auto& [name, frame] : f.frames) names.insert(name);
    EXPECT_EQ(names, (QSet<QString>{"menu", "tile-files", "icon-files", "label-files"}));
    QDir().mkpath(QCoreApplication::applicationDirPath() + "/snapshots");
    f.type("");
    // The query is blank again, so the picture shows the full panel. The result of save() is not
    // checked: a picture that cannot be written does not fail the test.
    f.menu->grab().save(QCoreApplication::applicationDirPath() + "/snapshots/composer-plus-menu.png");
}

// A top-level window does not shrink by itself when its layout needs less room, so the panel has
// to bring the popup along. The heights are read right after each setQuery(), with no event
// processing in between, so the resize must happen within the call.
TEST(ComposerPlusMenu, APopupAroundThePanelFollowsItsHeight)
{
    QWidget anchor;
    anchor.show();
    auto* popup = new QFrame(&anchor, Qt::Popup);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    ManualClock clock;
    ComposerPlusMenu::Options o;
    for (const char* t : {"Photos", "Files", "Camera"})
        o.tiles.append(ComposerPlusTile::withSymbol(QString(t).toLower(), t, "folder.fill", [] {}));
    o.onPickSkills = [] {};
    o.recorder = FilterableRecorder([](const FilterableFilterEvent&) {});
    o.clock = &clock;
    auto* menu = new ComposerPlusMenu(std::move(o));
    // The panel was made without a parent; adding it to the layout makes it a child of the popup.
    layout->addWidget(menu);
    popup->adjustSize();
    popup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const int full = popup->height();
    menu->setQuery("Skil"); // no tiles: the Skills row alone
    const int rowOnly = popup->height();
    EXPECT_LT(rowOnly, full - 60);
    menu->setQuery("");
    // Back to exactly the first height, so shrinking and growing leave no remainder behind.
    EXPECT_EQ(popup->height(), full);
    menu->setQuery("fil"); // tiles alone
    EXPECT_LT(popup->height(), full - 40);
    // A row of tiles is taller than the Skills row, so this height lies between the other two.
    EXPECT_GT(popup->height(), rowOnly);
    popup->close();
}

} // namespace
} // namespace tolvane
