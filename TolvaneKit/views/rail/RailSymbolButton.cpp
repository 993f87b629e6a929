/*
 * Paints one symbol button in layers: hover fill and outline first, then the symbol, then the
 * badge, which covers the symbol where they meet. The setters and the enter and leave handlers
 * only store state and ask for a repaint; paintEvent() reads that state and resolves the colours
 * for the current scheme. A change of appearance therefore needs no more than an update().
 */
#include "TolvaneKit/views/rail/RailSymbolButton.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace tolvane {

RailSymbolButton::RailSymbolButton(const QString& symbol, QSize frame, double symbolPoints, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_frame(frame), m_symbolPoints(symbolPoints),
      m_color(RedesignPalette::text)
{
    setFixedSize(frame);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click does not move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    Appearance::follow(this, [this] { update(); });
}

void RailSymbolButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void RailSymbolButton::setColor(const DynamicColor& color)
{
    m_color = color;
    update();
}

void RailSymbolButton::setBadge(std::optional<int> count)
{
    // Zero and negative counts are stored as no badge, so a badge that is present is at least 1.
    m_badge = count && *count > 0 ? count : std::nullopt;
    update();
}

void RailSymbolButton::setOutlined(bool outlined)
{
    m_outlined = outlined;
    update();
}

void RailSymbolButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void RailSymbolButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void RailSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QRectF frame(rect());
    if (m_outlined) {
        const QColor secondary = RedesignPalette::muted.resolve(scheme);
        QColor fill = secondary;
        fill.setAlphaF(0.12f);
        QColor line = secondary;
        line.setAlphaF(0.22f);
        if (m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(frame, 10, 10);
        }
        painter.setPen(QPen(line, 1));
        painter.setBrush(Qt::NoBrush);
        // A 1-wide pen straddles its path, so the half-point inset keeps the whole line inside the
        // widget; the radius drops from 10 to 9.5 to match.
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    }
    const double side = m_symbolPoints;
    // A square centred in the frame: 17 points in 40 by 44 start at x 11.5 and y 13.5.
    const QRectF glyph(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    QColor ink = m_color.resolve(scheme);
    // Scales the alpha instead of setting it, so a translucent colour stays in proportion: 0.5
    // becomes 0.3.
    if (isDown()) ink.setAlphaF(ink.alphaF() * 0.6f);
    SymbolIcon::paint(painter, glyph, m_symbol, ink);
    if (m_badge) {
        // The count on an accent disc over the top-trailing corner, 1 point right and down.
        const QString text = QString::number(*m_badge);
        QFont font = DesignFont::system(9, QFont::Bold);
        const QFontMetricsF metrics(font);
        // Text up to 8 wide keeps a 14 by 14 disc; text 12 wide stretches it to 18.
        const double d = std::max(14.0, metrics.horizontalAdvance(text) + 6);
        const QRectF disc(frame.right() - d + 1, frame.top() + 1, d, 14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ConsolePalette::accent.resolve(scheme));
        painter.drawRoundedRect(disc, 7, 7);
        painter.setPen(QColor(17, 16, 0));
        painter.setFont(font);
        painter.drawText(disc, Qt::AlignCenter, text);
    }
}

} // namespace tolvane
