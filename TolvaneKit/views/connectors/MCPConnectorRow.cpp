/*
 * Measures and paints a server's row without keeping any state, so the list can call it for any
 * item. `height` and `paint` use the same fonts, gaps and `showsError` test; a change to one must
 * be made in the other, or text is cut or sits off centre. `paint` places the tile at the left and
 * the chevron and pill from the right, then gives the texts the width that remains.
 */
#include "TolvaneKit/views/connectors/MCPConnectorRow.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/views/connectors/ConnectorRowLook.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

namespace tolvane::MCPConnectorRow {

namespace {
// These match the margins and the gap after the tile in `GoogleConnectorRow`, so the two sections
// line up.
constexpr int kMCPRowInset = 16;
constexpr int kMCPRowSpacing = 12;

QFont mcpTitleFont() { return DesignFont::system(12, QFont::DemiBold); }
QFont mcpSubtitleFont() { return DesignFont::system(11); }
QFont mcpErrorFont() { return DesignFont::caption2(); }
} // namespace

bool showsError(const ConnectorItem& item) { return item.statusError && !item.statusError->isEmpty(); }

int height(const ConnectorItem& item)
{
    // Measured once: every row of a long list asks at each layout.
    static const int plain = QFontMetrics(mcpTitleFont()).height() + 2 + QFontMetrics(mcpSubtitleFont()).height();
    static const int errorLine = 2 + QFontMetrics(mcpErrorFont()).height();
    const int text = plain + (showsError(item) ? errorLine : 0);
    return std::max(ConnectorRowLook::kTile, text) + 2 * 2 + 2 * 8;
}

void paint(QPainter& painter, const QRect& rect, const ConnectorItem& item, const QWidget* widget)
{
    const QRect inner = rect.adjusted(kMCPRowInset, 0, -kMCPRowInset, 0);
    // `QRect::center` counts to the last pixel, so a row 51 high from 0 gives 25 where the middle
    // is 25.5; the added half makes up for it.
    const QRectF tile(inner.left(), inner.center().y() - ConnectorRowLook::kTile / 2.0 + 0.5, ConnectorRowLook::kTile,
                      ConnectorRowLook::kTile);
    ConnectorRowLook::paintTile(painter, tile, item, 17, 8, widget);

    // `right()` is the last pixel inside, hence the 1: in a row 400 wide from 0 it is 383, and the
    // chevron ends at 384, 16 from the edge.
    const QRectF chevron(inner.right() - ConnectorRowLook::kChevron + 1, inner.center().y() - ConnectorRowLook::kChevron / 2.0,
                         ConnectorRowLook::kChevron, ConnectorRowLook::kChevron);
    ConnectorRowLook::paintChevron(painter, chevron, widget);
    const QString count = ConnectorRowLook::toolCountText(item.toolCount);
    const QSizeF pill = ConnectorRowLook::pillSize(count);
    const QRectF pillRect(chevron.left() - 10 - pill.width(), inner.center().y() - pill.height() / 2, pill.width(), pill.height());
    ConnectorRowLook::paintPill(painter, pillRect, count, widget);

    const int textLeft = int(tile.right()) + kMCPRowSpacing;
    // With the pill at 300 and the text at 60, 232 pixels are left. In a very narrow row the
    // result would be negative, so it stops at 0.
    const int textWidth = std::max(0, int(pillRect.left()) - 8 - textLeft);
    const QFontMetrics title(mcpTitleFont());
    const QFontMetrics subtitle(mcpSubtitleFont());
    const QFontMetrics error(mcpErrorFont());
    int block = title.height() + 2 + subtitle.height();
    if (showsError(item)) block += 2 + error.height();
    int y = inner.center().y() - block / 2;

    // The painter belongs to the caller; its font and pen are put back at the end.
    painter.save();
    painter.setFont(mcpTitleFont());
    painter.setPen(ConsolePalette::text.resolve(widget));
    painter.drawText(QRect(textLeft, y, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title.elidedText(item.title, Qt::ElideRight, textWidth));
    y += title.height() + 2;
    painter.setFont(mcpSubtitleFont());
    painter.setPen((item.connected ? SystemColors::green : ConsolePalette::muted).resolve(widget));
    painter.drawText(QRect(textLeft, y, textWidth, subtitle.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     subtitle.elidedText(item.subtitle, Qt::ElideRight, textWidth));
    y += subtitle.height() + 2;
    if (showsError(item)) {
        painter.setFont(mcpErrorFont());
        painter.setPen(ConsolePalette::danger.resolve(widget));
        painter.drawText(QRect(textLeft, y, textWidth, error.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         error.elidedText(*item.statusError, Qt::ElideRight, textWidth));
    }
    painter.restore();
}

} // namespace tolvane::MCPConnectorRow
