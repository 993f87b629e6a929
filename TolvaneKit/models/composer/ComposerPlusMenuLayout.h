#pragma once
// The rules of the composer's "+" panel: which tiles, the Skills row and the
// owner's extra row a query keeps, the order the highlight moves through
// them ("tile-" + id, "skills", "extra"), and the panel's measures.

#include "TolvaneKit/models/composer/ComposerPlusIconMetrics.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct ComposerPlusTileKey {
    QString id;
    QString title;
    /// The words a query is matched against; empty: the title and the id.
    QStringList searchFields = {};
    bool operator==(const ComposerPlusTileKey&) const = default;
};

/// What the two rows under the tiles are searched by. The Skills row is
/// matched against its words ("Skills" unless the owner adds more); the
/// extra row against its words, or shown for every query when it has none.
struct ComposerPlusRowsSearch {
    bool hasSkills = false;
    QStringList skillsFields = {QStringLiteral("Skills")};
    bool hasExtra = false;
    std::optional<QStringList> extraFields;
    bool operator==(const ComposerPlusRowsSearch&) const = default;
};

namespace ComposerPlusMenuLayout {

inline constexpr double wideMenuWidth = 340;
inline constexpr double narrowMenuWidth = 300;
inline constexpr double padding = 16;
inline constexpr double oneRowTileMinWidth = 69;
inline constexpr double oneRowSpacing = 10;
inline constexpr double tileTopPadding = 12;
inline constexpr double tileBottomPadding = 6;
inline constexpr double compactTileHeight = 70.4;

constexpr double oneRowInteriorWidth(int tileCount)
{
    return tileCount * oneRowTileMinWidth + (tileCount > 1 ? tileCount - 1 : 0) * oneRowSpacing;
}
constexpr double iconPointSize(bool compact) { return compact ? 20 : 22; }
constexpr double labelFontSize(bool compact) { return compact ? 11 : 12; }
/// 340 with 4 or more tiles (all of them, not the visible ones), else 300.
constexpr double menuWidth(int tileCount) { return tileCount >= 4 ? wideMenuWidth : narrowMenuWidth; }
/// The visible tiles stand in one compact row when it fits the interior.
constexpr bool fitsOneRow(int visibleCount, double interiorWidth)
{
    return oneRowInteriorWidth(visibleCount) <= interiorWidth;
}
/// Grid columns: minimum width 112 with 4 or more visible tiles, else 80.
constexpr double gridMinColumnWidth(int visibleCount) { return visibleCount >= 4 ? 112 : 80; }
constexpr double tallFallbackHeight(int visibleCount) { return visibleCount >= 4 ? 76 : 84; }

/// Between a tile's icon and its label: 6 compact, 8 tall.
constexpr double tileIconLabelSpacing(bool compact) { return compact ? 6 : 8; }
/// Horizontal padding of a tile's label: 1 compact, 6 tall.
constexpr double tileLabelPadding(bool compact) { return compact ? 1 : 6; }
/// Icon, spacing, two-line label box and the paddings: 74.4 compact, 81.2 tall.
constexpr double tileContentHeight(bool compact)
{
    return tileTopPadding + ComposerPlusIconMetrics::box(iconPointSize(compact)) + tileIconLabelSpacing(compact)
        + ComposerPlusIconMetrics::labelBox(labelFontSize(compact)) + tileBottomPadding;
}
inline constexpr double gridMaxColumnWidth = 180;
inline constexpr double gridSpacing = 8;

/// Where the visible tiles stand in the interior (panel width less 2 × 16).
struct TilesPlacement {
    /// One row of compact tiles; false: a grid of tall tiles.
    bool oneRow = true;
    QList<QRectF> frames;
    double height = 0;
    bool operator==(const TilesPlacement&) const = default;
};
/// `idealWidths`: what each visible tile needs for its label on one line.
/// One row is used when its ideal width (each tile at least 69, gaps of 10)
/// fits; its tiles share the whole interior. Otherwise an adaptive grid:
/// as many columns of the minimum width as fit, at most 180 wide, 8 apart,
/// centred, rows 8 apart.
TilesPlacement placeTiles(const QList<double>& idealWidths, double interiorWidth);

/// The tiles a query keeps, best first, ties in the owner's order (fields:
/// the tile's search fields, else its title and id).
QList<ComposerPlusTileKey> visibleTiles(const QList<ComposerPlusTileKey>& tiles, const QString& query);
bool showsSkills(bool hasSkills, const QString& query);
/// No extra row: false; no search title: shown for every query.
bool showsExtra(bool hasExtra, const std::optional<QString>& extraSearchTitle, const QString& query);
QStringList navEntries(const QList<ComposerPlusTileKey>& tiles, bool hasSkills, bool hasExtra,
                       const std::optional<QString>& extraSearchTitle, const QString& query);

bool showsSkills(const ComposerPlusRowsSearch& rows, const QString& query);
bool showsExtra(const ComposerPlusRowsSearch& rows, const QString& query);
/// "tile-" + id for each kept tile, then "skills", then "extra": the order
/// the highlight moves in.
QStringList navEntries(const QList<ComposerPlusTileKey>& tiles, const ComposerPlusRowsSearch& rows, const QString& query);

} // namespace ComposerPlusMenuLayout

} // namespace tolvane
