// The attach menu's entries and their filtering, the "+" panel's rules and
// the source icons' measures.
#include "TolvaneKit/models/composer/AttachmentSourceEntry.h"
#include "TolvaneKit/models/composer/ComposerPlusIconMetrics.h"
#include "TolvaneKit/models/composer/ComposerPlusMenuLayout.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane {
namespace {

using Kind = AttachmentSourceEntry::Kind;
using Sections = QList<AttachmentSourceEntries::Section>;

// Flattens the entries to their ids in list order, so one comparison checks both which entries are
// there and how they are ordered.
QStringList ids(const QList<AttachmentSourceEntry>& entries)
{
    QStringList out;
    for (const AttachmentSourceEntry& e : entries) out.append(e.id);
    return out;
}

/// "primary:photos,files|trailing*:skills" (* = leading divider).
QString shape(const Sections& sections)
{
    QStringList parts;
    // A section without items would still print its id and colon, as "primary:". An expected empty
    // string therefore demands no sections at all, not merely empty ones.
    for (const auto& s : sections) parts.append(s.id + (s.showsLeadingDivider ? "*" : "") + ":" + ids(s.items).join(','));
    return parts.join('|');
}

TEST(AttachmentSourceEntries, ListsWhatTheCallerOffersInTableOrder)
{
    // With every flag off the three basic sources remain. The flags only add to them, and the
    // added entries come after camera, whichever flags are set.
    EXPECT_EQ(ids(AttachmentSourceEntries::entries(false, false, false)), (QStringList{"photos", "files", "camera"}));
    EXPECT_EQ(ids(AttachmentSourceEntries::entries(true, true, true)),
              (QStringList{"photos", "files", "camera", "drive", "skills", "connectors"}));
    // The middle flag alone adds skills, which then follows camera directly because drive is left
    // out without leaving a gap.
    EXPECT_EQ(ids(AttachmentSourceEntries::entries(false, true, false)), (QStringList{"photos", "files", "camera", "skills"}));
    EXPECT_EQ(AttachmentSourceEntry::of(Kind::drive).title, "Google Drive");
    EXPECT_EQ(AttachmentSourceEntry::telemetryPath(Kind::photos), "attachment-source-photos");
    EXPECT_EQ(AttachmentSourceEntry::telemetryPath(Kind::drive), "attachment-source-drive");
    // Skills and connectors have telemetry paths of their own instead of the "attachment-source-"
    // prefix plus id that photos and drive use, so a path can't be built from the id alone.
    EXPECT_EQ(AttachmentSourceEntry::telemetryPath(Kind::skills), "composer-skills");
    EXPECT_EQ(AttachmentSourceEntry::telemetryPath(Kind::connectors), "composer-plus-connectors");
    EXPECT_EQ(AttachmentSourceEntry::telemetryLabel(Kind::camera), "attach");
    EXPECT_EQ(AttachmentSourceEntry::telemetryLabel(Kind::skills), "composer action");
}

TEST(AttachmentSourceEntries, AQueryNarrowsAndSectionsTheEntries)
{
    const auto all = AttachmentSourceEntries::entries(true, true, true);
    const auto composer = AttachmentSourceEntries::entries(false, true, false);
    const auto terminal = AttachmentSourceEntries::entries(false, false, false);
    struct Case {
        // Points at one of the three lists above, which must stay alive until the loop below has
        // run.
        const QList<AttachmentSourceEntry>* entries;
        QString query;
        QString expected;
    };
    // A query of only whitespace counts as none, so both sections come back whole. The divider
    // belongs to a trailing section that follows another one: "slash" leaves skills alone, hence
    // no star. "cloud" finds drive in the full list but nothing in the composer list, which has no
    // drive entry, so a search can't bring back a source the caller did not offer.
    const QList<Case> cases{
        {&all, "", "primary:photos,files,camera,drive|trailing*:skills,connectors"},
        {&all, "   \n", "primary:photos,files,camera,drive|trailing*:skills,connectors"},
        {&composer, "", "primary:photos,files,camera|trailing*:skills"},
        {&composer, "slash", "trailing:skills"},
        {&all, "google", "primary:drive|trailing*:connectors"},
        {&composer, "cloud", ""},
        {&all, "cloud", "primary:drive"},
        {&terminal, "video", "primary:photos"},
        {&terminal, "capture", "primary:camera"},
        {&terminal, "zzzz", ""},
        {&composer, "photo", "primary:camera,photos"}, // a whole word beats a prefix
    };
    // Prints the query on a mismatch, since the rows share one assertion.
    for (const Case& c : cases)
        EXPECT_EQ(shape(AttachmentSourceEntries::sections(*c.entries, c.query)), c.expected) << c.query.toStdString();
}

TEST(ComposerPlusMenuLayout, KeepsTilesSkillsAndTheExtraRowByQuery)
{
    namespace L = ComposerPlusMenuLayout;
    // These tiles carry only an id and a title, so the queries below are matched against those
    // two.
    const QList<ComposerPlusTileKey> tiles{{"photos", "Photos"}, {"files", "Files"}, {"camera", "Camera"}, {"drive", "Google Drive"}};
    // The two flags switch on the skills row and the extra row, and the optional string is the
    // extra row's search title. The result lists tiles first, each as "tile-" plus its id, then
    // the rows.
    EXPECT_EQ(L::navEntries(tiles, true, true, std::nullopt, ""),
              (QStringList{"tile-photos", "tile-files", "tile-camera", "tile-drive", "skills", "extra"}));
    // A query that keeps no tile but matches the start of "Skills".
    EXPECT_EQ(L::navEntries(tiles, true, false, std::nullopt, "Skil"), QStringList{"skills"});
    // The same query as above without the skills row gives an empty list, so the match belonged to
    // the row and not to a tile.
    EXPECT_EQ(L::navEntries(tiles, false, false, std::nullopt, "Skil"), QStringList{});
    // The extra row without a search title stays for every query; with one only while it matches.
    EXPECT_EQ(L::navEntries(tiles, false, true, std::nullopt, "zzzz"), QStringList{"extra"});
    EXPECT_EQ(L::navEntries(tiles, false, true, QString("Connectors"), "zzzz"), QStringList{});
    // "conn" matches the start of "Connectors" whatever the case, and no tile has to match for the
    // row to stay.
    EXPECT_EQ(L::navEntries(tiles, false, true, QString("Connectors"), "conn"), QStringList{"extra"});
    EXPECT_EQ(L::navEntries(tiles, false, false, std::nullopt, "camera"), QStringList{"tile-camera"});
}

TEST(ComposerPlusMenuLayout, OwnSearchWordsForTilesAndRows)
{
    namespace L = ComposerPlusMenuLayout;
    // The attach menu's words: "photo" finds Camera by its words, "slash" the Skills row alone.
    const QList<ComposerPlusTileKey> tiles{{"photos", "Photos", {"Photos", "images", "videos", "library"}},
                                           {"files", "Files", {"Files", "document", "upload"}},
                                           {"camera", "Camera", {"Camera", "photo", "capture"}}};
    // This overload takes the rows' presence flags and their search words together. A row needs
    // its flag as well as its words.
    ComposerPlusRowsSearch rows;
    rows.hasSkills = true;
    rows.skillsFields = {"Skills", "slash"};
    rows.hasExtra = true;
    rows.extraFields = QStringList{"Connectors", "mcp", "google"};
    struct Case {
        QString query;
        QStringList expected;
    };
    // "photo" puts Camera before Photos although Photos comes first in the list: it is a whole
    // word among Camera's fields but only the beginning of "Photos". An empty query keeps the
    // given order, and "cloud" matches no field, so neither row survives it.
    const QList<Case> cases{
        {"", {"tile-photos", "tile-files", "tile-camera", "skills", "extra"}},
        {"photo", {"tile-camera", "tile-photos"}},
        {"slash", {"skills"}},
        {"mcp", {"extra"}},
        {"videos", {"tile-photos"}},
        {"cloud", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(L::navEntries(tiles, rows, c.query), c.expected) << c.query.toStdString();
    // Without own words a tile is found by its title and id, the Skills row by "Skills" only.
    const QList<ComposerPlusTileKey> plain{{"cam", "Camera"}};
    EXPECT_EQ(L::navEntries(plain, true, false, std::nullopt, "slash"), QStringList{});
    // "cam" is the whole id and also the start of the title, so the tile is found. The skills row
    // was offered too but drops out.
    EXPECT_EQ(L::navEntries(plain, true, false, std::nullopt, "cam"), QStringList{"tile-cam"});
}

TEST(ComposerPlusMenuLayout, TilesStandInOneRowWhenTheyFitElseInAGrid)
{
    namespace L = ComposerPlusMenuLayout;
    // The flag is true for the one-row form. The heights agree with the icon and label boxes
    // tested further down: 24 + 26.4 = 50.4 leaves 24 points of the 74.4, and 26.4 + 28.8 = 55.2
    // leaves 26 of the 81.2.
    EXPECT_DOUBLE_EQ(L::tileContentHeight(true), 74.4);
    EXPECT_DOUBLE_EQ(L::tileContentHeight(false), 81.2);
    struct Case {
        // One ideal width per tile, so the length of this list is also the tile count.
        QList<double> ideal;
        double interior;
        bool oneRow;
        QList<QRectF> frames;
        double height;
    };
    // A grid tile takes the larger of the content height and the fallback for its count: 84 beats
    // 81.2 here, while 81.2 beats 76 below.
    const double tall = 84; // fewer than four tiles: the 84-point fallback
    const double tall4 = 81.2; // four or more: the content outgrows the 76-point fallback
    // One row shares the interior after gaps of 10: (308 - 30) / 4 = 69.5. The grid uses gaps of 8
    // and as many minimum-width columns as fit: 308 points hold two of 112, each stretched to (308
    // - 8) / 2 = 150, and 268 points hold three of 80, each (268 - 16) / 3 = 84, even if there are
    // only two tiles to place. The capped single column starts at (220 - 180) / 2 = 20. No tiles
    // count as one row of height 0.
    const QList<Case> cases{
        {{40, 40, 40}, 268, true, {{0, 0, 248.0 / 3, 74.4}, {248.0 / 3 + 10, 0, 248.0 / 3, 74.4}, {2 * (248.0 / 3 + 10), 0, 248.0 / 3, 74.4}}, 74.4},
        {{40, 40, 40, 40}, 308, true, {{0, 0, 69.5, 74.4}, {79.5, 0, 69.5, 74.4}, {159, 0, 69.5, 74.4}, {238.5, 0, 69.5, 74.4}}, 74.4},
        // Five need 385: two columns of 150, three rows.
        {{40, 40, 40, 40, 40}, 308, false,
         {{0, 0, 150, tall4}, {158, 0, 150, tall4}, {0, tall4 + 8, 150, tall4}, {158, tall4 + 8, 150, tall4}, {0, 2 * (tall4 + 8), 150, tall4}},
         3 * tall4 + 16},
        // A long label: four no longer fit one row.
        {{40, 40, 40, 120}, 308, false,
         {{0, 0, 150, tall4}, {158, 0, 150, tall4}, {0, tall4 + 8, 150, tall4}, {158, tall4 + 8, 150, tall4}}, 2 * tall4 + 8},
        // Two wide labels in the narrow panel: three 84-point columns of the 80-point minimum.
        {{200, 100}, 268, false, {{0, 0, 84, tall}, {92, 0, 84, tall}}, tall},
        // One column of the 112-point minimum in a 220-point interior: it stops at 180, centred.
        {{40, 40, 40, 40}, 220, false,
         {{20, 0, 180, tall4}, {20, tall4 + 8, 180, tall4}, {20, 2 * (tall4 + 8), 180, tall4}, {20, 3 * (tall4 + 8), 180, tall4}},
         4 * tall4 + 24},
        {{}, 308, true, {}, 0},
    };
    for (const Case& c : cases) {
        const L::TilesPlacement p = L::placeTiles(c.ideal, c.interior);
        // Adds the tile count to every failure in this pass. Cases with four tiles share the same
        // trace, so the reported values tell them apart.
        SCOPED_TRACE(c.ideal.size());
        EXPECT_EQ(p.oneRow, c.oneRow);
        EXPECT_NEAR(p.height, c.height, 1e-9);
        // Must stop the test on a mismatch, because the loop below indexes the placed frames by
        // the expected count.
        ASSERT_EQ(p.frames.size(), c.frames.size());
        for (qsizetype i = 0; i < c.frames.size(); ++i) {
            // The tolerance is needed because widths such as 248 / 3 have no exact binary form.
            EXPECT_NEAR(p.frames[i].x(), c.frames[i].x(), 1e-9) << i;
            EXPECT_NEAR(p.frames[i].y(), c.frames[i].y(), 1e-9) << i;
            EXPECT_NEAR(p.frames[i].width(), c.frames[i].width(), 1e-9) << i;
            EXPECT_NEAR(p.frames[i].height(), c.frames[i].height(), 1e-9) << i;
        }
    }
}

TEST(ComposerPlusMenuLayout, MeasuresFollowTheTileCount)
{
    namespace L = ComposerPlusMenuLayout;
    // The panel has two widths: 300 up to three tiles as tested here, and 340 from four on.
    EXPECT_EQ(L::menuWidth(3), 300);
    EXPECT_EQ(L::menuWidth(4), 340);
    EXPECT_EQ(L::menuWidth(6), 340);
    // A row needs 69 points per tile and 10 between neighbours, so four need 4 * 69 + 3 * 10 =
    // 306. Zero is a case of its own, since the same sum would give -10.
    EXPECT_EQ(L::oneRowInteriorWidth(0), 0);
    EXPECT_EQ(L::oneRowInteriorWidth(1), 69);
    EXPECT_EQ(L::oneRowInteriorWidth(4), 306);
    EXPECT_EQ(L::oneRowInteriorWidth(5), 385);
    // 340 less the padding on both sides leaves 308, the interior used in the placement cases.
    // Four tiles fit it with 2 points to spare, while five would need 385.
    const double wideInterior = L::menuWidth(5) - 2 * L::padding;
    EXPECT_EQ(wideInterior, 308);
    EXPECT_TRUE(L::fitsOneRow(4, wideInterior));
    EXPECT_FALSE(L::fitsOneRow(5, wideInterior));
    EXPECT_TRUE(L::fitsOneRow(3, L::menuWidth(3) - 2 * L::padding));
    // Four tiles is where the grid's measures switch: columns get a wider minimum, and the
    // fallback height drops from 84 to 76.
    EXPECT_EQ(L::gridMinColumnWidth(4), 112);
    EXPECT_EQ(L::gridMinColumnWidth(3), 80);
    EXPECT_EQ(L::tallFallbackHeight(5), 76);
    EXPECT_EQ(L::tallFallbackHeight(2), 84);
    EXPECT_EQ(L::iconPointSize(true), 20);
    EXPECT_EQ(L::iconPointSize(false), 22);
    EXPECT_EQ(L::labelFontSize(true), 11);
    EXPECT_EQ(L::labelFontSize(false), 12);
}

TEST(ComposerPlusIconMetrics, BoxesStrokesAndLabels)
{
    namespace M = ComposerPlusIconMetrics;
    struct Row {
        double size, box, stroke;
    };
    // A box is 1.2 times the point size and a stroke one fifteenth of the box: 20 gives 24, and 24
    // / 15 = 1.6. The stroke is computed from the box, so passing the point size would draw it too
    // thin.
    for (const Row& r : {Row{20, 24, 1.6}, Row{22, 26.4, 1.76}, Row{17, 20.4, 1.36}}) {
        EXPECT_DOUBLE_EQ(M::box(r.size), r.box) << r.size;
        EXPECT_NEAR(M::strokeWidth(M::box(r.size)), r.stroke, 1e-12) << r.size;
    }
    // A label box is 2.4 times the font size, as in 11 * 2.4 = 26.4.
    EXPECT_DOUBLE_EQ(M::labelBox(11), 26.4);
    EXPECT_DOUBLE_EQ(M::labelBox(12), 28.8);
    EXPECT_DOUBLE_EQ(M::opticalHeightFraction, 0.78);
}

TEST(ComposerPlusIconMetrics, TheDriveMarkScalesFromTheSmallerSideAndIsCentred)
{
    namespace M = ComposerPlusIconMetrics;
    // Off the origin and wider than high, so a lost offset or a scale taken from the longer side
    // shows up.
    const QRectF rect(10, 20, 100, 50);
    EXPECT_DOUBLE_EQ(M::driveScale(rect), 50 * 0.78 / 20.52);
    const auto bands = M::driveBandsIn(rect);
    // Guards the access to the first band at the end of the test.
    ASSERT_EQ(bands.size(), 3);
    // The starting bounds lie far outside any expected point, so the first point replaces all
    // four.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& band : bands) {
        ASSERT_EQ(band.size(), 4);
        for (const QPointF& p : band) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    // The band points span 1.2…22.8 by 2.54…21.46 around the grid's centre (12, 12).
    const double s = M::driveScale(rect);
    EXPECT_NEAR((minX + maxX) / 2, rect.center().x(), 1e-9);
    // Width and height use the same scale, so the mark keeps its proportions in a rectangle that
    // is not square.
    EXPECT_NEAR(maxX - minX, 21.6 * s, 1e-9);
    EXPECT_NEAR(maxY - minY, 18.92 * s, 1e-9);
    EXPECT_NEAR(minY, rect.center().y() + (2.54 - 12) * s, 1e-9);
    // The reference box (20.52 high) is 78 % of the smaller side.
    EXPECT_NEAR(20.52 * s, 0.78 * 50, 1e-9);
    // The extents are symmetric about the centre, so a mirrored mark would pass the checks above.
    // This one corner fixes the orientation.
    EXPECT_EQ(bands[0][0], QPointF(rect.center().x() + (8.64 - 12) * s, rect.center().y() + (2.58 - 12) * s));
}

} // namespace
} // namespace tolvane
