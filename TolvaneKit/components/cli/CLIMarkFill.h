#pragma once
// Rules of drawing a CLI's brand mark: which asset a CLI uses, which marks fill
// their box (and so get an edge line), the one mark drawn as a circle, sizes,
// corner radii, opacities and line widths.
//
// Every rule that is about one CLI takes the mark's asset name as
// `fullBleedKey` gives it, so the icon-map lookup happens once per CLI.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/components/cli/CLIMarkEdge.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane::CLIMarkFill {

inline constexpr double glyphFraction = 0.78;
inline constexpr double circularFraction = 1.0;
inline constexpr double cornerFactor = 0.22;
inline constexpr double circleFactor = 0.5;
inline constexpr double darkDiscOpacity = 0.92;
inline constexpr double lightTintOpacity = 0.15;
/// "CLI-tolvane": the one mark drawn as a circle.
QString circularMarkAsset();
/// The nine assets whose art fills its box.
const QStringList& fullBleedMarks();

/// The asset of a CLI key: "CLI-terminal" for "terminal"; else the icon map's
/// mark for the key when it has one; else "CLI-" and the key.
/// `iconMapMark` is the icon map's CLI mark entry for `cli` (none when the map
/// has no entry).
QString fullBleedKey(const QString& cli, const std::optional<QString>& iconMapMark);
/// The asset of a CLI kind, with the icon map's CLI marks read now
/// (`TolvaneIconMap::cliMarks`, which follows the hosted model provider).
QString fullBleedKey(const CLIKind& cli);

/// The asset is exactly "CLI-tolvane".
bool isCircular(const QString& markAsset);
bool clipsToCircle(const QString& markAsset);
/// The asset is one of `fullBleedMarks()`.
bool isFullBleed(const QString& markAsset);

/// 1.0 for the circular mark, else 0.78.
double fillFraction(const QString& markAsset);
/// size x 0.78.
double markBox(double size);
/// size x fillFraction.
double markBox(double size, const QString& markAsset);
/// size x 0.78 x 0.22.
double cornerRadius(double size);
/// size x 0.5 for the circular mark, else size x 0.78 x 0.22.
double cornerRadius(double size, const QString& markAsset);

/// Clear for the circular mark; else white at 0.92 in dark mode, the brand
/// colour at 0.15 in light mode.
QColor backdrop(bool darkMode, const QColor& brand, const QString& markAsset);
/// White at 0.92 in dark mode, the brand colour at 0.15 in light mode.
QColor circleFill(bool darkMode, const QColor& brand);
bool usesLightDisc(bool darkMode);
/// 0.75 in dark mode, 0.62 in light mode.
double ringOpacity(bool darkMode);

/// Not full-bleed: none, 0; full-bleed: lightHairline 1.5 in dark mode,
/// brandRing 1.0 in light mode.
CLIMarkEdge edge(bool isFullBleed, bool darkMode);
/// None for the circular mark, else by `isFullBleed`.
CLIMarkEdge edgeFor(const QString& markAsset, bool darkMode);

// The same rules for a CLI kind (its asset from `fullBleedKey(cli)`).
bool isCircular(const CLIKind& cli);
bool clipsToCircle(const CLIKind& cli);
bool isFullBleed(const CLIKind& cli);
double fillFraction(const CLIKind& cli);
double markBox(double size, const CLIKind& cli);
double cornerRadius(double size, const CLIKind& cli);
QColor backdrop(bool darkMode, const QColor& brand, const CLIKind& cli);
CLIMarkEdge edgeFor(const CLIKind& cli, bool darkMode);

/// The colour with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

} // namespace tolvane::CLIMarkFill
