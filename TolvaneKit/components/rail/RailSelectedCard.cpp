/*
 * Draws the rounded card behind a rail row and eases it from one look to another.
 * `RailSelectedCard` turns its two flags into fill, border and shadow, and both of its paint
 * methods hand these to one drawing function. `RailSelectedCardFrame` holds the current look, the
 * look before the last change and the progress between them: a flag change restarts the animation,
 * its ticks ask for repaints, and `paintEvent` blends the two looks.
 */
#include "TolvaneKit/components/rail/RailSelectedCard.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QVariantAnimation>

#include <algorithm>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QColor railSelectedCardMix(const QColor& a, const QColor& b, double t)
{
    const auto lerp = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

void railSelectedCardDraw(QPainter& painter, const QRectF& card, const QColor& fill, const QColor& border,
                          double shadowOpacity)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = RailSelectedCardMetrics::cornerRadius;
    if (shadowOpacity > 0) {
        // A soft shadow without offset: rings that fade outwards over the radius.
        const int steps = int(RailSelectedCardMetrics::shadowRadius);
        // Each ring is a whole filled shape, so the rings overlap and darken towards the card.
        // With opacity 0.18 and six steps the outermost has alpha 0.18 * 1/6 / 6 * 1.6 = 0.008 and
        // the innermost 0.048; at the card's edge all six together darken by about 0.16.
        for (int i = steps; i >= 1; --i) {
            const double spread = i;
            const double alpha = shadowOpacity * (1.0 - double(i - 1) / steps) / steps * 1.6;
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(0, 0, 0, float(std::min(1.0, alpha))));
            painter.drawRoundedRect(card.adjusted(-spread, -spread, spread, spread), r + spread, r + spread);
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(card, r, r);
    QPen pen(border, 1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path, so the path moves in by half and the radius drops to
    // 17.5; the stroke then stays inside the card.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    painter.restore();
}

} // namespace

QRectF RailSelectedCard::cardRect(const QRectF& content) const
{
    // A content of 100 by 40 at the origin with `h` 8 gives a card of 116 by 52 starting at (-8,
    // -6).
    return content.adjusted(-h, -RailSelectedCardMetrics::verticalOverflow, h, RailSelectedCardMetrics::verticalOverflow);
}

QColor RailSelectedCard::fill(ColorScheme scheme) const
{
    // Selection wins over highlight, so hovering a selected card leaves its colours as they are.
    if (isSelected) return RedesignPalette::cardCurrent.resolve(scheme);
    if (isHighlighted) return RedesignPalette::cardCurrent.opacity(0.6).resolve(scheme);
    return RedesignPalette::card.resolve(scheme);
}

QColor RailSelectedCard::border(ColorScheme scheme) const
{
    return (isSelected ? RedesignPalette::cardLineCurrent : RedesignPalette::cardLine).resolve(scheme);
}

double RailSelectedCard::shadowOpacity(ColorScheme scheme) const
{
    return isSelected && scheme != ColorScheme::dark ? RailSelectedCardMetrics::selectedShadowOpacity : 0.0;
}

void RailSelectedCard::paint(QPainter& painter, const QRectF& content, ColorScheme scheme) const
{
    railSelectedCardDraw(painter, cardRect(content), fill(scheme), border(scheme), shadowOpacity(scheme));
}

void RailSelectedCard::paintBlended(QPainter& painter, const QRectF& content, ColorScheme scheme,
                                    const RailSelectedCard& from, double progress) const
{
    const double t = std::clamp(progress, 0.0, 1.0);
    // Only colours and shadow come from `from`; the geometry is this card's. Halfway into
    // selecting an ordinary card in light the shadow opacity is 0.09.
    railSelectedCardDraw(painter, cardRect(content), railSelectedCardMix(from.fill(scheme), fill(scheme), t),
                         railSelectedCardMix(from.border(scheme), border(scheme), t),
                         from.shadowOpacity(scheme) + (shadowOpacity(scheme) - from.shadowOpacity(scheme)) * t);
}

RailSelectedCardFrame::RailSelectedCardFrame(QWidget* content, QWidget* parent)
    : QWidget(parent), m_content(content), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("rail-selected-card"));
    setAttribute(Qt::WA_Hover);
    auto* layout = new QVBoxLayout(this);
    const int reachH = int(m_card.h), reachV = int(RailSelectedCardMetrics::verticalOverflow);
    layout->setContentsMargins(reachH, reachV, reachH, reachV);
    if (m_content) layout->addWidget(m_content);
    m_animation->setDuration(RailSelectedCardMetrics::animationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
    Appearance::follow(this, [this] { update(); });
}

void RailSelectedCardFrame::animateFrom(const RailSelectedCard& before)
{
    m_from = before;
    m_progress = 0;
    // `start` does nothing on an animation that is already running, so it is stopped first to run
    // again from 0.
    m_animation->stop();
    m_animation->start();
}

void RailSelectedCardFrame::setSelected(bool selected)
{
    // Without this return, repeated calls with the same value would keep restarting the animation.
    if (selected == m_card.isSelected) return;
    const RailSelectedCard before = m_card;
    m_card.isSelected = selected;
    animateFrom(before);
}

void RailSelectedCardFrame::setHighlighted(bool highlighted)
{
    if (highlighted == m_card.isHighlighted) return;
    const RailSelectedCard before = m_card;
    m_card.isHighlighted = highlighted;
    animateFrom(before);
}

void RailSelectedCardFrame::setOverflow(double h)
{
    m_card.h = h;
    m_from.h = h;
    const int reachV = int(RailSelectedCardMetrics::verticalOverflow);
    layout()->setContentsMargins(int(h), reachV, int(h), reachV);
    update();
}

void RailSelectedCardFrame::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHighlighted(true);
}

// Moving onto a child widget sends the frame no leave event, so the highlight holds while the
// pointer is over the content.
void RailSelectedCardFrame::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHighlighted(false);
}

void RailSelectedCardFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double v = RailSelectedCardMetrics::verticalOverflow;
    // Takes off the reach that the layout margins hold, and `cardRect` adds it back; margins and
    // painting must therefore change together, as in `setOverflow`.
    const QRectF content = QRectF(rect()).adjusted(m_card.h, v, -m_card.h, -v);
    m_card.paintBlended(painter, content, Appearance::of(this), m_from, m_progress);
}

} // namespace tolvane
