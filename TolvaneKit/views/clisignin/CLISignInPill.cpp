/*
 * Paints a push button wholly by hand instead of using the style's button frame. The constructor
 * fixes the font through fontFor, sizeHint measures the current text in it, and paintEvent passes
 * the widget's state to paintPill. The static functions take all they need as arguments, so code
 * without a pill widget can measure and draw the same shape.
 */
#include "TolvaneKit/views/clisignin/CLISignInPill.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

CLISignInPill::CLISignInPill(const QString& title, bool prominent, bool destructive, const QString& identifier, QWidget* parent)
    : QPushButton(title, parent), m_prominent(prominent), m_destructive(destructive)
{
    setObjectName(identifier);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFont(fontFor(font(), prominent));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Colours are resolved during each paint, so a repaint is enough here.
    Appearance::follow(this, [this] { update(); });
}

double CLISignInPill::drawOpacity() const
{
    if (isDown()) return 0.7;
    return isEnabled() ? 1.0 : 0.45;
}

QColor CLISignInPill::textColor() const
{
    if (m_prominent) return Qt::black;
    return (m_destructive ? ConsolePalette::danger : ConsolePalette::text).resolve(this);
}

QFont CLISignInPill::fontFor(const QFont& base, bool prominent)
{
    QFont f = base;
    f.setPointSizeF(f.pointSizeF() * 0.9);
    f.setWeight(prominent ? QFont::Medium : QFont::Normal);
    return f;
}

QSize CLISignInPill::sizeFor(const QString& title, const QFont& font)
{
    const QFontMetrics metrics(font);
    // The centred text gets 12 on each side and 6 above and below: text of 60 by 16 gives 84 by
    // 28.
    return {metrics.horizontalAdvance(title) + 24, metrics.height() + 12};
}

QSize CLISignInPill::sizeHint() const
{
    return sizeFor(text(), font());
}

void CLISignInPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintPill(p, rect(), text(), font(), m_prominent, m_destructive, drawOpacity(), this);
}

void CLISignInPill::paintPill(QPainter& p, const QRect& rect, const QString& title, const QFont& font, bool prominent, bool destructive,
                              double opacity, const QWidget* widget)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Multiplies rather than replaces, so a caller's dimming survives: 0.65 with 1.0 stays 0.65.
    p.setOpacity(p.opacity() * opacity);
    // The half-pixel inset keeps the border stroke inside the rectangle.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(capsule, (prominent ? ConsolePalette::accent : ConsolePalette::panel).resolve(widget));
    if (!prominent) {
        QPen border(ConsolePalette::line.resolve(widget));
        border.setWidthF(0.5);
        p.setPen(border);
        p.drawPath(capsule);
    }
    // Same choice as textColor(); the two must agree.
    p.setPen(prominent ? QColor(Qt::black) : (destructive ? ConsolePalette::danger : ConsolePalette::text).resolve(widget));
    p.setFont(font);
    p.drawText(rect, Qt::AlignCenter, title);
    p.restore();
}

} // namespace tolvane
