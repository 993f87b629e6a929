/*
 * Draws the verdict capsule by one static path, `paint`, which takes its size from sizeFor and its
 * colour from colorOf. The widget's paintEvent calls the same function, so a chip painted in a row
 * and a chip widget look alike for the same check.
 */
#include "TolvaneKit/views/alerts/AlertVerdictChip.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

AlertVerdictChip::AlertVerdictChip(AlertAuditCheck check, QWidget* parent) : QWidget(parent), m_check(std::move(check))
{
    setObjectName(QStringLiteral("alert-chip"));
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The colours are resolved while painting, so a repaint is enough when the appearance changes.
    Appearance::follow(this, [this] { update(); });
}

// A new label can have another width, so the layout is told as well as the painter; an equal check
// costs neither.
void AlertVerdictChip::setCheck(AlertAuditCheck check)
{
    if (check == m_check) return;
    m_check = std::move(check);
    setAccessibleName(text());
    updateGeometry();
    update();
}

const DynamicColor& AlertVerdictChip::colorOf(const AlertAuditCheck& check)
{
    if (check.state == QLatin1String("done") && check.verdict) {
        switch (*check.verdict) {
        case AlertVerdict::correct: return ConsolePalette::live;
        case AlertVerdict::vague: return SystemColors::orange;
        case AlertVerdict::wrong: return ConsolePalette::danger;
        }
    }
    // Reached for a check that is not done, and for a done one without a verdict.
    return SystemColors::secondary;
}

QFont AlertVerdictChip::font()
{
    return DesignFont::system(10, QFont::DemiBold);
}

// Adds 8 on each side and 3 above and below: a label 40 wide in a font 12 high gives 56 by 18.
QSize AlertVerdictChip::sizeFor(const QString& label, const QFont& font)
{
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(label) + 16, metrics.height() + 6};
}

QRect AlertVerdictChip::paint(QPainter& painter, QPoint origin, const AlertAuditCheck& check, const QWidget* widget)
{
    const QString label = check.chipLabel();
    const QFont chipFont = font();
    const QRect box(origin, sizeFor(label, chipFont));
    const QColor color = colorOf(check).resolve(widget);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    // Scales the colour's own alpha, so a translucent colour gets a fainter fill still.
    fill.setAlphaF(color.alphaF() * 0.15f);
    QPainterPath capsule;
    // Half the height as radius makes the ends full half circles.
    capsule.addRoundedRect(QRectF(box), box.height() / 2.0, box.height() / 2.0);
    painter.fillPath(capsule, fill);
    painter.setPen(color);
    painter.setFont(chipFont);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.restore();
    return box;
}

QSize AlertVerdictChip::sizeHint() const
{
    return sizeFor(text(), font());
}

void AlertVerdictChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPoint(0, 0), m_check, this);
}

} // namespace tolvane
