/*
 * Turns a session's continuity entry into one painted line. `paint` gets label, detail, tone and
 * spinner flag from `ContinuityRowPresentation::make`, draws the spinner if there is one, then
 * fits the text into the width that is left. The caller passes the scheme and `wallMs` on each
 * call, and nothing is kept between paints.
 */
#include "TolvaneKit/components/rail/ContinuityBadge.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/rail/RailSpinner.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace tolvane {

QString ContinuityBadge::text(const ContinuityRowPresentation& p)
{
    return p.detail.isEmpty() ? p.label : p.label + QStringLiteral(" · ") + p.detail;
}

QColor ContinuityBadge::toneColor(ContinuityRowPresentation::Tone tone, ColorScheme scheme)
{
    switch (tone) {
    case ContinuityRowPresentation::Tone::ok: return RedesignPalette::statusLive.resolve(scheme);
    case ContinuityRowPresentation::Tone::error: return RedesignPalette::statusClosed.resolve(scheme);
    case ContinuityRowPresentation::Tone::info: return RedesignPalette::statusWorking.resolve(scheme);
    // Leaves the switch to share the muted return below, which also serves as the result for a
    // value outside the enum.
    case ContinuityRowPresentation::Tone::muted: break;
    }
    return RedesignPalette::muted.resolve(scheme);
}

void ContinuityBadge::paint(QPainter& painter, const QRectF& rect, const std::optional<ContinuitySessionState>& entry,
                            const QFont& font, ColorScheme scheme, qint64 wallMs)
{
    const auto p = ContinuityRowPresentation::make(entry);
    if (!p) return;
    painter.save();
    QRectF textRect = rect;
    if (p->spinner) {
        // The square is 10 at most but never taller than the row: in a row 8 high it is 8 wide,
        // and the text starts 8 + 4 = 12 from the left.
        const double s = std::min(10.0, rect.height());
        RailSpinner::paint(painter, QRectF(rect.left(), rect.center().y() - s / 2, s, s),
                           RedesignPalette::muted.resolve(scheme), wallMs);
        textRect.setLeft(rect.left() + s + 4);
    }
    painter.setFont(font);
    painter.setPen(ContinuityBadge::toneColor(p->tone, scheme));
    const QString shown = QFontMetricsF(font).elidedText(ContinuityBadge::text(*p), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

} // namespace tolvane
