/*
 * Draws one selectable tile, either an icon above a name or a single line of text, and leaves
 * clicks to QAbstractButton. The owner sets the selected state from outside; a click does not
 * change it here. Colours are resolved at paint time, so a change of state or appearance only
 * needs a repaint.
 */
#include "TolvaneKit/views/rail/RailFilterTile.h"

#include "TolvaneKit/components/ChoiceSurface.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace tolvane {

RailFilterTile::RailFilterTile(Kind kind, const QString& label, IconPainter icon, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_label(label), m_icon(std::move(icon))
{
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(m_kind == Kind::icon ? 80 : 44);
    // The colours depend on the scheme, so a change of appearance must trigger a repaint.
    Appearance::follow(this, [this] { update(); });
}

// An unchanged state returns early, which makes it cheap to call this on every tile after each
// filter change.
void RailFilterTile::setSelectedTile(bool selected)
{
    if (selected == m_selected) return;
    m_selected = selected;
    if (m_announceSelected) setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

QSize RailFilterTile::sizeHint() const { return {m_kind == Kind::icon ? 96 : 88, m_kind == Kind::icon ? 80 : 44}; }

// The width may fall well below the label's, because painting shortens the text to fit.
QSize RailFilterTile::minimumSizeHint() const { return {46, m_kind == Kind::icon ? 80 : 44}; }

void RailFilterTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    ChoiceSurface{m_selected, m_kind == Kind::icon ? 8.0 : 9.0}.paint(painter, frame, scheme);
    const QColor ink = (m_selected ? ConsolePalette::accent : ConsolePalette::text).resolve(scheme);
    painter.setPen(ink);
    if (m_kind == Kind::icon) {
        const double iconSide = 28, gap = 8;
        QFont font = DesignFont::system(12, QFont::Medium);
        const QFontMetricsF metrics(font);
        const double textHeight = metrics.height();
        // Centres icon, gap and text as one block. In a tile 80 high with text 15 high, the block
        // is 51 and starts at 40 - 25.5 = 14.5.
        const double top = frame.center().y() - (iconSide + gap + textHeight) / 2;
        const QRectF iconRect(frame.center().x() - iconSide / 2, top, iconSide, iconSide);
        if (m_icon) m_icon(painter, iconRect, ink);
        // One line, shrunk to at most 0.7 of its size, then cut.
        const double room = frame.width() - 8;
        // With room 92, a name 115 wide is scaled by 0.8; one 184 wide would need 0.5, stops at
        // 0.7 and is cut. The check for `full > 0` protects the division.
        const double full = metrics.horizontalAdvance(m_label);
        if (full > room && full > 0) {
            font.setPointSizeF(font.pointSizeF() * std::max(0.7, room / full));
        }
        painter.setFont(font);
        const QFontMetricsF fitted(font);
        const QString text = fitted.elidedText(m_label, Qt::ElideRight, room);
        // Set again because the icon painter may have left another pen behind.
        painter.setPen(ink);
        painter.drawText(QRectF(frame.left() + 4, top + iconSide + gap, room, textHeight), Qt::AlignCenter, text);
    } else {
        // Text tiles keep their font size and are only cut.
        QFont font = DesignFont::system(13, QFont::Medium);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const QRectF textRect = frame.adjusted(9, 0, -9, 0);
        painter.drawText(textRect, Qt::AlignCenter, metrics.elidedText(m_label, Qt::ElideRight, textRect.width()));
    }
}

} // namespace tolvane
