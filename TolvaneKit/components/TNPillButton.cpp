/*
 * Measures and paints a capsule button from its kind, size, label and optional icon. sizeHint()
 * and paintButton() work from the same font, icon extent, spacing and padding, so a change to one
 * must be matched in the other or a hugging label no longer fits. Setters that affect the measure
 * call updateGeometry(), which makes layouts ask for the hint again.
 */
#include "TolvaneKit/components/TNPillButton.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/TextFit.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {
constexpr qreal kIconSpacing = 6;
}

TNPillButton::TNPillButton(Kind kind, const QString& text, QWidget* parent)
    : DesignButton(parent)
    , m_kind(kind)
{
    setText(text);
    updateGeometryPolicy();
}

void TNPillButton::setFullWidth(bool fullWidth)
{
    m_fullWidth = fullWidth;
    updateGeometryPolicy();
}

void TNPillButton::setCompact(bool compact)
{
    m_compact = compact;
    updateGeometryPolicy();
}

void TNPillButton::setSymbol(const QString& symbolName)
{
    m_symbol = symbolName;
    updateGeometry();
    update();
}

void TNPillButton::updateGeometryPolicy()
{
    // Only the width may stretch; the height stays at the hint in both modes.
    setSizePolicy(m_fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

double TNPillButton::opacity(bool enabled, bool pressed)
{
    if (!enabled) return 0.45;
    return pressed ? 0.8 : 1.0;
}

const DynamicColor& TNPillButton::foreground(Kind kind)
{
    switch (kind) {
    case Kind::primary: return RedesignPalette::accentInk;
    case Kind::secondary: return RedesignPalette::text;
    case Kind::destructive: return RedesignPalette::danger;
    }
    return RedesignPalette::text;
}

const DynamicColor& TNPillButton::fill(Kind kind)
{
    return kind == Kind::primary ? RedesignPalette::accent : RedesignPalette::surface3;
}

QFont TNPillButton::labelFont(bool compact)
{
    return DesignFont::system(compact ? 13 : 15, QFont::Medium);
}

qreal TNPillButton::iconExtent() const
{
    // Zero stands for no icon, and callers then drop the gap beside it too. A symbol name or an
    // ordinary button icon is enough to reserve the space.
    if (m_symbol.isEmpty() && icon().isNull()) return 0;
    return QFontMetricsF(labelFont(m_compact)).height() * 0.9;
}

QSize TNPillButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont(m_compact));
    const qreal iconSize = iconExtent();
    qreal content = metrics.horizontalAdvance(text());
    if (iconSize > 0) content += iconSize + (text().isEmpty() ? 0 : kIconSpacing);
    // The content is rounded up so that no fraction of a glyph is lost: a regular label 60.3 wide
    // without an icon gives 61 + 2 * 18 = 97.
    const int width = int(std::ceil(content)) + 2 * horizontalPadding(m_compact);
    const int height = std::max(minimumHeight(m_compact), int(std::ceil(metrics.height())));
    return {width, height};
}

QSize TNPillButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    if (!m_fullWidth) return hint;
    // A full-width pill may shrink to its side padding alone, 36 regular or 24 compact, because
    // painting fits the label to the room left.
    return {2 * horizontalPadding(m_compact), hint.height()};
}

void TNPillButton::paintButton(QPainter& painter)
{
    const QRectF bounds = rect();
    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, fill(m_kind).resolve(this));

    const QColor ink = foreground(m_kind).resolve(this);
    const qreal padding = horizontalPadding(m_compact);
    const qreal available = std::max<qreal>(0, bounds.width() - 2 * padding);
    const qreal iconSize = iconExtent();
    const qreal spacing = (iconSize > 0 && !text().isEmpty()) ? kIconSpacing : 0;

    TextFit::Line line{labelFont(m_compact), text()};
    // A regular pill 200 wide without an icon leaves 200 - 36 = 164 for the text; the clamp to 0
    // covers one narrower than its padding. Fitting can change both font and text, so everything
    // below measures and draws the fitted line, not text().
    if (m_fullWidth) line = TextFit::fitLine(text(), line.font, std::max<qreal>(0, available - iconSize - spacing), 0.85);
    const QFontMetricsF metrics(line.font);
    const qreal textWidth = metrics.horizontalAdvance(line.text);
    const qreal contentWidth = iconSize + spacing + textWidth;
    // Icon, gap and text are centred as one group.
    qreal x = bounds.center().x() - contentWidth / 2;

    if (iconSize > 0) {
        const QRectF iconRect(x, bounds.center().y() - iconSize / 2, iconSize, iconSize);
        // The symbol wins when both a symbol and an icon are set.
        if (!m_symbol.isEmpty())
            SymbolIcon::paint(painter, iconRect, m_symbol, ink);
        else
            icon().paint(&painter, iconRect.toAlignedRect());
        x += iconSize + spacing;
    }
    painter.setFont(line.font);
    painter.setPen(ink);
    // Drawing at a point places the baseline there, so the text is shifted to centre its line
    // height: an ascent of 14 and a descent of 4 put the baseline 5 below the middle.
    const qreal baseline = bounds.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(x, baseline), line.text);
}

} // namespace tolvane
