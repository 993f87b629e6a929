#pragma once
// The rules of the composer's "+" panel: which tiles, the Skills row and the
// owner's extra row a query keeps, the order the highlight moves through
// them ("tile-" + id, "skills", "extra"), and the panel's measures.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct ComposerPlusTileKey {
    QString id;
    QString title;
    bool operator==(const ComposerPlusTileKey&) const = default;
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

/// The tiles a query keeps, best first (fields: title and id).
QList<ComposerPlusTileKey> visibleTiles(const QList<ComposerPlusTileKey>& tiles, const QString& query);
bool showsSkills(bool hasSkills, const QString& query);
/// No extra row: false; no search title: shown for every query.
bool showsExtra(bool hasExtra, const std::optional<QString>& extraSearchTitle, const QString& query);
QStringList navEntries(const QList<ComposerPlusTileKey>& tiles, bool hasSkills, bool hasExtra,
                       const std::optional<QString>& extraSearchTitle, const QString& query);

} // namespace ComposerPlusMenuLayout

} // namespace tolvane
