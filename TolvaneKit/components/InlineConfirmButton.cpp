/*
 * Draws a capsule-shaped button whose colours depend on its kind. Measuring and painting share one
 * font helper and one text, so the reported size matches what is drawn. The colours are resolved
 * at each paint, so a repaint picks up the current appearance.
 */
#include "TolvaneKit/components/InlineConfirmButton.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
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
    return DesignFont::system(15, QFont::Medium);
}
constexpr int kPadding = 16;
constexpr int kMinimumHeight = 36;
} // namespace

InlineConfirmButton::InlineConfirmButton(Kind kind, const QString& text, QWidget* parent)
    : DesignButton(parent)
    , m_kind(kind)
{
    setText(text);
    // A fixed policy makes layouts hold the button at its size hint, so the label is neither
    // squeezed nor stretched.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

const DynamicColor& InlineConfirmButton::foreground(Kind kind)
{
    return kind == Kind::destructive ? SystemColors::white : RedesignPalette::text;
}

const DynamicColor& InlineConfirmButton::fill(Kind kind)
{
    return kind == Kind::destructive ? RedesignPalette::danger : RedesignPalette::surface3;
}

QSize InlineConfirmButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // The width is rounded up before the padding is added, so no fraction of a glyph is lost: an
    // advance of 52.3 gives 53 + 32 = 85.
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kPadding,
        std::max(kMinimumHeight, int(std::ceil(metrics.height())))};
}

void InlineConfirmButton::paintButton(QPainter& painter)
{
    const QRectF bounds = rect();
    QPainterPath capsule;
    // A radius of half the height turns both ends into semicircles at whatever height the button
    // has.
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, fill(m_kind).resolve(this));
    painter.setFont(labelFont());
    painter.setPen(foreground(m_kind).resolve(this));
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace tolvane
