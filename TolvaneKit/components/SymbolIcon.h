#pragma once
// The kit's own icon set, keyed by symbol names ("magnifyingglass", "xmark",
// "arrow.up.circle.fill"...), and its image assets ("FeatureAgentBot"...).
//
// Symbols are drawn as templates: every drawn part takes the given colour, and
// parts that the drawing paints white are cut out (the arrow inside a filled
// circle). Images are cached per name, pixel size and colour.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <optional>

class QPainter;
class QRectF;

namespace tolvane::SymbolIcon {

/// The name drawn for a symbol that the set does not hold.
inline constexpr const char* kFallbackSymbol = "questionmark.circle";

bool hasSymbol(const QString& name);
/// `name` when the set holds it, else the fallback symbol (the name is then
/// logged once and kept in `unheldSymbols`).
QString resolvedSymbol(const QString& name);
/// The names asked for so far that the set does not hold, in order.
QStringList unheldSymbols();

/// The symbol as a template image of `pixelSize` in `color`.
QImage symbolImage(const QString& name, int pixelSize, const QColor& color);
/// Draws the symbol centred in `rect` (as large as the smaller side) in `color`.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);

bool hasAsset(const QString& assetName);
/// Draws an image asset scaled to fit `rect` with its aspect ratio kept: as a
/// template in `tint` when one is given, else in its own colours.
void paintAsset(QPainter& painter, const QRectF& rect, const QString& assetName,
    std::optional<QColor> tint = std::nullopt);

} // namespace tolvane::SymbolIcon
