/*
 * Measures and paints a one-line accent button. Size hint and painting share labelFont and
 * kPadding, so a button at its hinted width has room for the full label, and a narrower one
 * shortens it with an ellipsis.
 */
#include "TolvaneKit/components/ConsolePrimaryButton.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {
QFont labelFont()
{
    return DesignFont::system(13, QFont::DemiBold);
}
constexpr int kPadding = 16;
constexpr int kMinimumHeight = 44;
constexpr qreal kRadius = 12;
} // namespace

ConsolePrimaryButton::ConsolePrimaryButton(const QString& text, QWidget* parent)
    : DesignButton(parent)
{
    setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

double ConsolePrimaryButton::opacity(bool enabled, bool pressed)
{
    // Pressed is tested first, so it wins over the enabled state: pressed and disabled still gives
    // 0.76.
    if (pressed) return 0.76;
    return enabled ? 1.0 : 0.48;
}

QSize ConsolePrimaryButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // Rounded up so that the label is not elided at its own preferred width: an advance of 70.3
    // gives 71 + 32 = 103.
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kPadding,
        std::max(kMinimumHeight, int(std::ceil(metrics.height())))};
}

QSize ConsolePrimaryButton::minimumSizeHint() const
{
    // Only the padding is required in width, which lets a tight layout squeeze the label down to
    // an ellipsis.
    return {2 * kPadding, sizeHint().height()};
}

void ConsolePrimaryButton::paintButton(QPainter& painter)
{
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, kRadius, kRadius);
    painter.fillPath(shape, ConsolePalette::accent.resolve(this));
    const QFont font = labelFont();
    const QRectF textRect = bounds.adjusted(kPadding, 0, -kPadding, 0);
    painter.setFont(font);
    painter.setPen(SystemColors::black.resolve(this));
    const QString line = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, line);
}

} // namespace tolvane
