/*
 * Builds, measures and draws a circular button whose widget leaves room around the circle for a
 * shadow. circleRect() is the shared geometry: painting centres the surface and the glyph on it,
 * and hit testing measures from its centre. sizeHint() reads the same shadow margins, so the two
 * must change together.
 */
#include "TolvaneKit/components/rail/SessionRoundButton.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/rail/FloatingControlSurface.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

SessionRoundButton::SessionRoundButton(const QString& systemImage, const QString& label, const QString& identifier,
                                       QWidget* parent)
    : QAbstractButton(parent), m_systemImage(systemImage), m_label(label)
{
    setObjectName(identifier);
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    // A change of appearance needs no more than a repaint, as the colours are resolved in
    // paintEvent() and not stored.
    Appearance::follow(this, [this] { update(); });
}

void SessionRoundButton::setLabel(const QString& label)
{
    m_label = label;
    setToolTip(label);
    setAccessibleName(label);
}

QSize SessionRoundButton::sizeHint() const
{
    const QMarginsF m = FloatingControlSurface::shadowMargins();
    return {int(std::ceil(diameter + m.left() + m.right())), int(std::ceil(diameter + m.top() + m.bottom()))};
}

QRectF SessionRoundButton::circleRect() const
{
    const QMarginsF m = FloatingControlSurface::shadowMargins();
    return {m.left(), m.top(), double(diameter), double(diameter)};
}

bool SessionRoundButton::hitButton(const QPoint& pos) const
{
    const QPointF d = QPointF(pos) - circleRect().center();
    // Squared distances avoid a root: with a 48-point circle a press counts up to 24 points from
    // the centre (576 squared), so the shadow and the widget's corners ignore presses.
    return d.x() * d.x() + d.y() * d.y() <= (diameter / 2.0) * (diameter / 2.0);
}

void SessionRoundButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ColorScheme scheme = Appearance::of(this);
    const QRectF circle = circleRect();
    FloatingControlSurface::paint(painter, circle, scheme);
    const QRectF glyph(circle.center().x() - symbolSize / 2.0, circle.center().y() - symbolSize / 2.0, symbolSize,
                       symbolSize);
    QColor c = RedesignPalette::text.resolve(scheme);
    if (isDown()) c.setAlphaF(0.6f);
    SymbolIcon::paint(painter, glyph, m_systemImage, c);
}

} // namespace tolvane
