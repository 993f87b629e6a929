/*
 * Turns a wall time into colours, positions and angles and paints them at once, keeping nothing
 * between calls. Small functions compute the phase (`opacityPulse`, `sweepBarX`, `spinDegrees`)
 * and the painting ones call them, so a position can be had without a painter. The painting
 * functions that change pen, brush, font or render hints save and restore the painter around it.
 * `backgroundPulse` changes none of these and paints with the hints the caller has set.
 */
#include "TolvaneKit/components/WorkingLayers.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/rail/RailTextLine.h"
#include "TolvaneKit/models/animation/WorkingHue.h"
#include "TolvaneKit/models/animation/WorkingOpacityPulse.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {
// The remainder of a negative number is negative in C++, so the period is added and the remainder
// taken again: -300 in a period of 2000 gives 1700. The result stays in 0 to period - 1, and a
// period of zero or less gives 0.
qint64 workingLayersOffset(qint64 wallMs, qint64 period)
{
    if (period <= 0) return 0;
    return ((wallMs % period) + period) % period;
}

// The largest circle centred in the rectangle: 20 by 10 at the origin gives a square of side 10 at
// (5, 0).
QRectF workingLayersCircle(const QRectF& rect)
{
    const double side = std::min(rect.width(), rect.height());
    return {rect.center().x() - side / 2, rect.center().y() - side / 2, side, side};
}
} // namespace

QColor WorkingLayers::hueColor(qint64 wallMs, bool dark)
{
    const WorkingHue::RGB hue = WorkingHue::componentsAtWallMs(wallMs, dark);
    return QColor::fromRgbF(float(hue.red), float(hue.green), float(hue.blue));
}

QColor WorkingLayers::pulseColor(const WorkingPulsePhase& phase)
{
    // Clamped because QColor's ordinary colours take components from 0 to 1.
    return QColor::fromRgbF(float(std::clamp(phase.red, 0.0, 1.0)), float(std::clamp(phase.green, 0.0, 1.0)),
                            float(std::clamp(phase.blue, 0.0, 1.0)), float(std::clamp(phase.opacity, 0.0, 1.0)));
}

void WorkingLayers::backgroundPulse(QPainter& painter, const QPainterPath& shape, const WorkingPulsePhase& phase)
{
    // An alpha this small is below one step of an 8-bit channel, so the fill is skipped.
    if (phase.opacity <= 0.001) return;
    painter.fillPath(shape, pulseColor(phase));
}

double WorkingLayers::opacityPulse(double lowOpacity, qint64 durationMs, qint64 wallMs)
{
    return WorkingOpacityPulse::opacity(lowOpacity, durationMs, wallMs);
}

void WorkingLayers::dot(QPainter& painter, const QRectF& rect, bool dark, qint64 wallMs, bool animated)
{
    QColor color = hueColor(wallMs, dark);
    // Only the alpha depends on `animated`; the hue follows the wall time in a still dot too.
    if (animated) color.setAlphaF(float(opacityPulse(0.35, 1400, wallMs)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(workingLayersCircle(rect));
    painter.restore();
}

void WorkingLayers::pulsingDot(QPainter& painter, const QRectF& rect, const QColor& color, double lowOpacity,
                               qint64 durationMs, qint64 wallMs, bool animated)
{
    QColor fill = color;
    // The pulse multiplies the colour's own alpha instead of replacing it: alpha 0.5 at a pulse of
    // 0.5 paints at 0.25.
    if (animated) fill.setAlphaF(float(fill.alphaF() * opacityPulse(lowOpacity, durationMs, wallMs)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(workingLayersCircle(rect));
    painter.restore();
}

// The time is folded into one trip out and one back, then smoothed so the bar slows at both ends.
// In a track 100 wide and 4 high with fraction 0.3 and 1000 ms each way, the bar is 30 and travels
// 70. At 250 ms the leg is 0.25, eased to 0.15625, so it starts about 10.9 from the left; at 1750
// ms it is at the same place on its way back.
double WorkingLayers::sweepBarX(const QRectF& rect, double barFraction, qint64 durationMs, qint64 wallMs, bool animated)
{
    const double bar = std::max(rect.height(), barFraction * rect.width());
    const double travel = rect.width() - bar;
    // A bar as wide as the track, or wider, has nowhere to go and rests at the left.
    if (!animated || travel <= 0 || durationMs <= 0) return rect.left();
    const qint64 at = workingLayersOffset(wallMs, 2 * durationMs);
    const double leg = at <= durationMs ? double(at) / double(durationMs) : double(2 * durationMs - at) / double(durationMs);
    const double eased = leg * leg * (3 - 2 * leg);
    return rect.left() + eased * travel;
}

void WorkingLayers::sweepTrack(QPainter& painter, const QRectF& rect, const QColor& track, const QColor& bar,
                               double barFraction, qint64 durationMs, qint64 wallMs, bool animated)
{
    const double h = rect.height();
    // The same width rule as in `sweepBarX`; the two must change together, or the bar no longer
    // stops at the track's right end.
    const double w = std::max(h, barFraction * rect.width());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(rect, h / 2, h / 2);
    painter.setBrush(bar);
    // The width is capped for a track narrower than it is high, where the minimum bar width would
    // stick out.
    painter.drawRoundedRect(QRectF(sweepBarX(rect, barFraction, durationMs, wallMs, animated), rect.top(),
                                   std::min(w, rect.width()), h),
                            h / 2, h / 2);
    painter.restore();
}

double WorkingLayers::spinDegrees(qint64 durationMs, qint64 wallMs, bool animated)
{
    if (!animated || durationMs <= 0) return 0;
    // With 800 ms a turn, an offset of 200 ms gives 90 degrees.
    return 360.0 * double(workingLayersOffset(wallMs, durationMs)) / double(durationMs);
}

void WorkingLayers::spinningArc(QPainter& painter, const QRectF& rect, double lineWidth, double trimEnd,
                                const QColor& track, const QColor& stroke, qint64 durationMs, qint64 wallMs,
                                bool animated)
{
    const double radius = std::max((std::min(rect.width(), rect.height()) - lineWidth) / 2, 1.0);
    const QRectF circle(rect.center().x() - radius, rect.center().y() - radius, 2 * radius, 2 * radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    painter.setPen(QPen(stroke, lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles run counter-clockwise from three o'clock in 1/16 degree:
    // start at the top and sweep clockwise.
    const double start = 90 - spinDegrees(durationMs, wallMs, animated);
    // A negative span runs clockwise. A quarter turn makes the start 0, three o'clock, and a
    // `trimEnd` of 0.25 spans -1440 sixteenths.
    painter.drawArc(circle, int(std::lround(start * 16)), int(std::lround(-std::clamp(trimEnd, 0.0, 1.0) * 360 * 16)));
    painter.restore();
}

// Space goes to the live word first, then the dot, then the status, and a part left without room
// keeps its empty rectangle. Widths 30, 4 and 60 need 110 with both gaps; in 107 the overflow is
// 3, each gap becomes 6.5, and the status starts at 47 with exactly its 60.
WorkingLayers::LiveStatusLayout WorkingLayers::liveStatusLayout(double liveWidth, double dotWidth, double statusWidth,
                                                                const QRectF& rect)
{
    LiveStatusLayout layout;
    const double width = rect.width();
    const double overflow = liveWidth + 8 + dotWidth + 8 + statusWidth - width;
    if (overflow > 0 && overflow <= 4) layout.gap = 8 - overflow / 2;
    const double liveW = std::min(liveWidth, width);
    layout.live = QRectF(rect.left(), rect.top(), liveW, rect.height());
    const double dotX = liveW + layout.gap;
    const double dotW = std::min(dotWidth, std::max(width - dotX, 0.0));
    if (dotW > 0) layout.dot = QRectF(rect.left() + dotX, rect.top(), dotW, rect.height());
    const double statusX = dotX + dotW + layout.gap;
    // The status gets all the width that is left, which may be more than its text needs.
    const double statusW = std::max(width - statusX, 0.0);
    if (dotW > 0 && statusW > 0) layout.status = QRectF(rect.left() + statusX, rect.top(), statusW, rect.height());
    return layout;
}

QFont WorkingLayers::liveStatusFont(const QFont& base, bool bold)
{
    QFont font = base;
    // Set in both cases, so a bold `base` does not make the dot and the status bold.
    font.setBold(bold);
    return font;
}

void WorkingLayers::liveStatus(QPainter& painter, const QRectF& rect, const QString& statusLine, const QFont& base,
                               ColorScheme scheme)
{
    const QFont liveFont = liveStatusFont(base, true);
    const QFont textFont = liveStatusFont(base, false);
    const QString live = QStringLiteral("Live");
    const QString middle = QStringLiteral("\u00B7");
    const auto widthOf = [](const QFont& font, const QString& text) {
        // Rounded up so that a fraction of a unit does not make a box narrower than its text.
        return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    };
    const LiveStatusLayout layout =
        liveStatusLayout(widthOf(liveFont, live), widthOf(textFont, middle), widthOf(textFont, statusLine), rect);
    painter.save();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.setFont(liveFont);
    painter.setPen(RedesignPalette::statusLive.resolve(scheme));
    painter.drawText(layout.live, flags, live);
    painter.setFont(textFont);
    if (!layout.dot.isEmpty()) {
        painter.setPen(RedesignPalette::muted.resolve(scheme));
        painter.drawText(layout.dot, flags, middle);
    }
    if (!layout.status.isEmpty()) {
        painter.setPen(RedesignPalette::text2.resolve(scheme));
        // Text that fits comes back unchanged; only a box narrower than the text shortens it.
        const QString shown = QFontMetricsF(textFont).elidedText(statusLine, Qt::ElideRight, layout.status.width());
        painter.drawText(layout.status, flags, shown);
    }
    painter.restore();
}

void WorkingLayers::word(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                         const QColor& tint, qint64 wallMs, bool shimmer, bool animated)
{
    constexpr qint64 shimmerPeriodMs = 2000;
    painter.save();
    painter.setFont(font);
    if (shimmer && animated) {
        const double width = QFontMetricsF(font).horizontalAdvance(text);
        const qint64 at = workingLayersOffset(wallMs, shimmerPeriodMs);
        // Half the width of the light band. The minimum of 12 applies to words narrower than about
        // 34.
        const double band = std::max(12.0, width * 0.35);
        // The centre runs from one band before the text to one band after it, so the text is plain
        // at both ends and the restart does not show. For a word 100 wide the band is 35: the
        // centre goes from -35 to 135 and is at 50 halfway.
        const double centre = rect.left() - band + (width + 2 * band) * double(at) / double(shimmerPeriodMs);
        QLinearGradient gradient(centre - band, 0, centre + band, 0);
        gradient.setColorAt(0, tint);
        gradient.setColorAt(0.5, tint.lighter(165));
        gradient.setColorAt(1, tint);
        // Outside its two ends the gradient carries on with the end colours, so the rest of the
        // word stays in `tint`.
        painter.setPen(QPen(QBrush(gradient), 1));
    } else {
        painter.setPen(tint);
    }
    RailTextLine::draw(painter, rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace tolvane
