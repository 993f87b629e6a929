/*
 * Draws and measures the small parts that connector rows share. Each painting function takes its
 * colours from the palette for the given widget, and those that change painter settings restore
 * them, so callers can mix them freely with their own drawing.
 */
#include "TolvaneKit/views/connectors/ConnectorRowLook.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/SystemColors.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane::ConnectorRowLook {

ComposerPlusIcon icon(const ConnectorItem& item)
{
    return ComposerPlusIcon::forConnector(item.serviceKey, item.symbolName);
}

QString toolCountText(int count) { return ConnectorItem::countText(count); }

void paintTile(QPainter& painter, const QRectF& tile, const ConnectorItem& item, double iconSize, double radius,
               const QWidget* widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.addRoundedRect(tile, radius, radius);
    painter.fillPath(shape, ConsolePalette::panelRaised.resolve(widget));
    const QColor tint = (item.connected ? ConsolePalette::accent : ConsolePalette::muted).resolve(widget);
    ComposerPlusIconView::paint(painter, icon(item), iconSize, tile.center(), tint);
    painter.restore();
}

// Used for both measuring and drawing; the two must agree or the text no longer fits its pill.
QFont pillFont() { return DesignFont::system(10, QFont::Medium); }

// Adds 8 points on each side and 3 above and below: text 40 wide and 13 high gives a pill of 56 by
// 19.
QSizeF pillSize(const QString& text)
{
    const QFontMetricsF metrics(pillFont());
    return {metrics.horizontalAdvance(text) + 16.0, metrics.height() + 6.0};
}

// Expects a rectangle at least as large as `pillSize()` gives, because the text is centred but not
// shortened. A radius of half the height makes the ends round.
void paintPill(QPainter& painter, const QRectF& rect, const QString& text, const QWidget* widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor fill = SystemColors::secondary.resolve(widget);
    fill.setAlphaF(0.15);
    QPainterPath capsule;
    capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(capsule, fill);
    painter.setFont(pillFont());
    painter.setPen(ConsolePalette::muted.resolve(widget));
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void paintChevron(QPainter& painter, const QRectF& rect, const QWidget* widget)
{
    SymbolIcon::paint(painter, rect, QStringLiteral("chevron.right"), ConsolePalette::muted.resolve(widget));
}

} // namespace tolvane::ConnectorRowLook
