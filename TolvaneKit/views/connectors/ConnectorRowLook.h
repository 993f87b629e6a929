#pragma once
// What the connector rows and the tool details draw alike: the icon tile
// (the Drive mark for the service key "drive", else the row's symbol, in the
// accent colour when connected), the small capsule pill, the chevron, and the
// tool count's words. Painting only; no state.

#include "TolvaneKit/components/composer/ComposerPlusIconView.h"
#include "TolvaneKit/models/connectors/ConnectorTools.h"

#include <QtCore/QRectF>
#include <QtGui/QFont>

class QPainter;
class QWidget;

namespace tolvane::ConnectorRowLook {

/// The Drive mark only for a key spelled exactly "drive"; else the symbol.
ComposerPlusIcon icon(const ConnectorItem& item);
/// "1 tool", else the count and " tools" ("0 tools" included).
QString toolCountText(int count);

/// The tile: a rounded square of the raised panel colour with the icon
/// centred in it, at `iconSize` points.
void paintTile(QPainter& painter, const QRectF& tile, const ConnectorItem& item, double iconSize, double radius,
               const QWidget* widget);
/// The pill's font, its size around `text`, and the pill itself.
QFont pillFont();
QSizeF pillSize(const QString& text);
void paintPill(QPainter& painter, const QRectF& rect, const QString& text, const QWidget* widget);
/// "chevron.right", 13 points, muted.
void paintChevron(QPainter& painter, const QRectF& rect, const QWidget* widget);

inline constexpr int kTile = 32;
inline constexpr int kChevron = 13;

} // namespace tolvane::ConnectorRowLook
