/*
 * Measures, paints and hit-tests one foldable step row without a widget of its own; the caller
 * lends a widget for fonts and colours. The height, the painting and the click test all start from
 * textRect, so the drawn text, the row's height and the clickable area agree as long as they share
 * its numbers. Painting and hit testing both use coordinates relative to the row's top left
 * corner. The object holds no cache: an expanded row measures its text again on each such call.
 */
#include "TolvaneKit/views/chat/ChatActivityDisclosure.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace tolvane {

namespace {

QFont chatDisclosureFont(const QWidget* widget, double size, bool mono, bool semibold)
{
    QFont f = widget->font();
    // Sizes are given in pixels at 96 dpi and turned into points: 13 becomes 9.75.
    f.setPointSizeF(size * 0.75);
    if (mono) {
        f.setFamily(QStringLiteral("monospace"));
        f.setStyleHint(QFont::Monospace);
    }
    if (semibold) f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace

ChatActivityDisclosure::ChatActivityDisclosure(QString title, QString symbol, QString preview, QString text,
                                               bool isProse, bool initiallyExpanded)
    : m_title(std::move(title))
    , m_symbol(std::move(symbol))
    , m_preview(std::move(preview))
    , m_text(std::move(text))
    , m_isProse(isProse)
    , m_expanded(initiallyExpanded)
{
}

QString ChatActivityDisclosure::accessibilityLabel() const
{
    return m_title + QStringLiteral(": ") + m_preview;
}

QString ChatActivityDisclosure::accessibilityValue() const
{
    return m_expanded ? QStringLiteral("Expanded") : QStringLiteral("Collapsed");
}

QString ChatActivityDisclosure::accessibilityHint() const
{
    return m_expanded ? QStringLiteral("Collapses the full text") : QStringLiteral("Shows the full text");
}

// Gives the body's rectangle in row coordinates. For prose it is the text area itself; for other
// output it is the rounded block, with the text inset by 8 on each side.
QRect ChatActivityDisclosure::textRect(int width, const QWidget* widget) const
{
    // Very narrow widths still leave one pixel to wrap in, so the font metrics never get an empty
    // or negative width.
    const int inner = std::max(1, width - leadingPadding);
    if (m_isProse) {
        const QFont f = chatDisclosureFont(widget, 15, false, false);
        const int w = std::min(inner, proseMaxWidth);
        // The huge height keeps the measuring rectangle from limiting the text; only the width
        // makes it wrap. At width 800 the inner width is 790 and prose wraps at 680.
        const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, w, 1 << 24), Qt::TextWordWrap, m_text);
        // Empty text still takes the height of one line.
        return QRect(leadingPadding, headerHeight + 2, w, std::max(r.height(), QFontMetrics(f).height()));
    }
    const QFont f = chatDisclosureFont(widget, 13, true, false);
    // The 16 is the block's left and right inset, and must match the 8-pixel adjustment in paint.
    // At width 500 the block is 490 wide and its text wraps at 474.
    const int w = std::max(1, inner - 16);
    const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, w, 1 << 24), Qt::TextWrapAnywhere, m_text);
    return QRect(leadingPadding, headerHeight + 2, inner, std::max(r.height(), QFontMetrics(f).height()) + 16);
}

int ChatActivityDisclosure::height(int width, const QWidget* widget) const
{
    if (!m_expanded) return headerHeight;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A body 40 high starts
    // at 38 and has its bottom at 77, so the open button starts at 86 and the row is 112 high.
    return textRect(width, widget).bottom() + 1 + 8 + openButtonHeight + 8;
}

void ChatActivityDisclosure::paint(QPainter& painter, const QRect& rect, const QWidget* widget) const
{
    painter.save();
    painter.translate(rect.topLeft());
    const int width = rect.width();
    const int h = rect.height();
    const QColor secondary = RedesignPalette::muted.resolve(widget);
    const QColor tertiary = RedesignPalette::dim.resolve(widget);
    painter.fillRect(QRect(0, 0, 2, h), RedesignPalette::line2.resolve(widget));

    // Header: symbol, title, preview (cut at its end), chevron.
    const QFont meta = chatDisclosureFont(widget, 12, false, true);
    const QFont small = chatDisclosureFont(widget, 13, !m_isProse, false);
    int x = leadingPadding;
    SymbolIcon::paint(painter, QRectF(x, (headerHeight - 12) / 2.0, 12, 12), m_symbol, secondary);
    x += 12 + 8;
    painter.setFont(meta);
    painter.setPen(secondary);
    const int titleWidth = QFontMetrics(meta).horizontalAdvance(m_title);
    painter.drawText(QRect(x, 0, titleWidth, headerHeight), Qt::AlignVCenter | Qt::AlignLeft, m_title);
    x += titleWidth + 8;
    const int chevron = 12;
    // What is left after the title, the chevron and its gap. At width 400 with a title 60 wide, x
    // is 98 and the preview gets 282; on narrow rows it drops to 0.
    const int previewWidth = std::max(0, width - x - chevron - 8);
    painter.setFont(small);
    painter.drawText(QRect(x, 0, previewWidth, headerHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(small).elidedText(m_preview, Qt::ElideRight, previewWidth));
    painter.save();
    // Moving the origin to the chevron's centre makes it turn in place. The inner save and restore
    // keep this turn away from the body painted below.
    painter.translate(width - chevron / 2.0 - 2, headerHeight / 2.0);
    painter.rotate(chevronAngle());
    SymbolIcon::paint(painter, QRectF(-chevron / 2.0, -chevron / 2.0, chevron, chevron), QStringLiteral("chevron.right"),
                      tertiary);
    painter.restore();

    if (m_expanded) {
        const QRect text = textRect(width, widget);
        if (m_isProse) {
            painter.setFont(chatDisclosureFont(widget, 15, false, false));
            painter.setPen(secondary);
            painter.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text);
        } else {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(RedesignPalette::surface2.resolve(widget));
            painter.drawRoundedRect(text, 8, 8);
            painter.setFont(chatDisclosureFont(widget, 13, true, false));
            painter.setPen(RedesignPalette::text.resolve(widget));
            painter.drawText(text.adjusted(8, 8, -8, -8), Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop, m_text);
        }
        painter.setFont(meta);
        painter.setPen(tertiary);
        // hitTest rebuilds this same rectangle, so a change to its position or size has to be made
        // in both places.
        const QRect open(leadingPadding, text.bottom() + 1 + 8, 200, openButtonHeight);
        SymbolIcon::paint(painter, QRectF(open.left(), open.top() + 3, 12, 12),
                          QStringLiteral("arrow.up.left.and.arrow.down.right"), tertiary);
        painter.drawText(open.adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Open full message"));
    }
    painter.restore();
}

ChatActivityDisclosure::Hit ChatActivityDisclosure::hitTest(const QPoint& point, int width, const QWidget* widget) const
{
    if (point.y() < 0 || point.x() < 0 || point.x() >= width) return Hit::none;
    // The header is tested first and over its full width, so a click on the preview or the empty
    // space toggles the row like one on the chevron.
    if (point.y() < headerHeight) return Hit::header;
    if (!m_expanded) return Hit::none;
    const QRect text = textRect(width, widget);
    const QRect open(leadingPadding, text.bottom() + 1 + 8, 200, openButtonHeight);
    return open.contains(point) ? Hit::open : Hit::none;
}

} // namespace tolvane
