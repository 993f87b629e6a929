/*
 * Lays out a set of tiles as rectangles and decides which entries a typed query leaves to step
 * through. The geometry in placeTiles knows nothing of queries: it takes one width per tile and
 * tries a single row before falling back to a grid. The filtering side meets in navEntries, which
 * hands the same query to visibleTiles, showsSkills and showsExtra, so its ids follow their
 * answers. Overloads taking plain flags pack them into a ComposerPlusRowsSearch and forward, which
 * keeps each rule in one place. Nothing is stored between calls.
 */
#include "TolvaneKit/models/composer/ComposerPlusMenuLayout.h"

#include "TolvaneKit/models/ModelSearch.h"

#include <algorithm>
#include <cmath>

namespace tolvane::ComposerPlusMenuLayout {

namespace {
/// Whether a one-item list with these search words survives the query.
bool composerPlusKeeps(const QStringList& fields, const QString& query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) return true;
    return ModelSearch::score(fields, trimmed).has_value();
}
} // namespace

// Four tiles of ideal width 69 need 4 × 69 + 3 × 10 = 306, so they fit an interior of 308 and each
// gets (308 - 30) / 4 = 69.5. If one label needs 80, the sum is 317 and the grid is used: two
// columns of 150.
TilesPlacement placeTiles(const QList<double>& idealWidths, double interiorWidth)
{
    TilesPlacement placement;
    const auto count = int(idealWidths.size());
    // The default placement (one row, no frames, height 0) is the answer for no tiles; returning
    // here also keeps count from being a zero divisor below.
    if (count == 0) return placement;
    double oneRowWidth = (count - 1) * oneRowSpacing;
    for (double w : idealWidths) oneRowWidth += std::max(w, oneRowTileMinWidth);
    oneRowWidth = std::max(oneRowWidth, oneRowInteriorWidth(count));
    if (oneRowWidth <= interiorWidth) {
        placement.oneRow = true;
        const double height = std::max(compactTileHeight, tileContentHeight(true));
        const double width = (interiorWidth - (count - 1) * oneRowSpacing) / count;
        for (int i = 0; i < count; ++i) placement.frames.append(QRectF(i * (width + oneRowSpacing), 0, width, height));
        placement.height = height;
        return placement;
    }
    placement.oneRow = false;
    const double minWidth = gridMinColumnWidth(count);
    // n columns take n × minWidth + (n - 1) × gridSpacing, so adding one gap to the interior turns
    // the fit into a plain division: (308 + 8) / (112 + 8) gives 2. The floor of 1 keeps the later
    // divisions and the modulo valid when the interior is narrower than one column.
    const int columns = std::max(1, int(std::floor((interiorWidth + gridSpacing) / (minWidth + gridSpacing))));
    const double width = std::min(gridMaxColumnWidth, (interiorWidth - (columns - 1) * gridSpacing) / columns);
    const double used = columns * width + (columns - 1) * gridSpacing;
    // Space is left over when the 180 cap applies: four tiles in an interior of 220 get one column
    // of 180, which starts at 20.
    const double left = std::max(0.0, (interiorWidth - used) / 2);
    const double height = std::max(tallFallbackHeight(count), tileContentHeight(false));
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        placement.frames.append(QRectF(left + column * (width + gridSpacing), row * (height + gridSpacing), width, height));
    }
    // Integer division rounded up, so a partly filled last row counts: 5 tiles in 2 columns make 3
    // rows.
    const int rows = (count + columns - 1) / columns;
    placement.height = rows * height + (rows - 1) * gridSpacing;
    return placement;
}

QList<ComposerPlusTileKey> visibleTiles(const QList<ComposerPlusTileKey>& tiles, const QString& query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) return tiles;
    return ModelSearch::search(tiles, trimmed, [](const ComposerPlusTileKey& t) {
        return t.searchFields.isEmpty() ? QStringList{t.title, t.id} : t.searchFields;
    });
}

namespace {
ComposerPlusRowsSearch composerPlusRows(bool hasSkills, bool hasExtra, const std::optional<QString>& extraSearchTitle)
{
    ComposerPlusRowsSearch rows;
    rows.hasSkills = hasSkills;
    rows.hasExtra = hasExtra;
    // Without a title extraFields stays unset, which showsExtra reads as a row that matches every
    // query.
    if (extraSearchTitle) rows.extraFields = QStringList{*extraSearchTitle};
    return rows;
}
} // namespace

bool showsSkills(bool hasSkills, const QString& query)
{
    return showsSkills(composerPlusRows(hasSkills, false, std::nullopt), query);
}

bool showsExtra(bool hasExtra, const std::optional<QString>& extraSearchTitle, const QString& query)
{
    return showsExtra(composerPlusRows(false, hasExtra, extraSearchTitle), query);
}

QStringList navEntries(const QList<ComposerPlusTileKey>& tiles, bool hasSkills, bool hasExtra,
                       const std::optional<QString>& extraSearchTitle, const QString& query)
{
    return navEntries(tiles, composerPlusRows(hasSkills, hasExtra, extraSearchTitle), query);
}

bool showsSkills(const ComposerPlusRowsSearch& rows, const QString& query)
{
    return rows.hasSkills && composerPlusKeeps(rows.skillsFields, query);
}

bool showsExtra(const ComposerPlusRowsSearch& rows, const QString& query)
{
    if (!rows.hasExtra) return false;
    return !rows.extraFields || composerPlusKeeps(*rows.extraFields, query);
}

QStringList navEntries(const QList<ComposerPlusTileKey>& tiles, const ComposerPlusRowsSearch& rows, const QString& query)
{
    QStringList ids;
    // The prefix keeps a tile whose id is "skills" or "extra" apart from the row of that name.
    for (const ComposerPlusTileKey& t : visibleTiles(tiles, query)) ids.append(QStringLiteral("tile-") + t.id);
    if (showsSkills(rows, query)) ids.append(QStringLiteral("skills"));
    if (showsExtra(rows, query)) ids.append(QStringLiteral("extra"));
    return ids;
}

} // namespace tolvane::ComposerPlusMenuLayout
