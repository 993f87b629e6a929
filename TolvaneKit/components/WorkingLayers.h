#pragma once
// The painters of every working animation: pure functions of a rectangle,
// the wall time (milliseconds since 1970) and whether the drawing moves.
// Every repeating motion takes its phase from the wall clock, so two drawings
// made at different moments show the same phase, and a drawing that was
// still continues in step once it moves again; a still drawing is the frame
// the moving one shows at that moment where the look allows it (the hue),
// else the resting frame (a dot at full opacity, a bar at the leading end).
// `WorkingLayerHost` and the rail list call them; `WorkingFrameTicker`
// decides when they are called again.

#include "TolvaneKit/models/animation/WorkingPulsePhase.h"
#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;
class QPainterPath;

namespace tolvane::WorkingLayers {

/// The working hue at a wall time (sRGB, opaque).
QColor hueColor(qint64 wallMs, bool dark);
/// The tint colour of a pulse phase (its opacity as alpha).
QColor pulseColor(const WorkingPulsePhase& phase);
/// Fills `shape` with the tint of `phase` (nothing for a clear phase).
void backgroundPulse(QPainter& painter, const QPainterPath& shape, const WorkingPulsePhase& phase);

/// Opacity from 1 down to `lowOpacity` and back, `durationMs` each way.
double opacityPulse(double lowOpacity, qint64 durationMs, qint64 wallMs);

/// The working dot: a circle in the hue that dims to 0.35 and back every 2.8 s.
void dot(QPainter& painter, const QRectF& rect, bool dark, qint64 wallMs, bool animated);
/// A round dot of `color` whose opacity pulses (full opacity when still).
void pulsingDot(QPainter& painter, const QRectF& rect, const QColor& color, double lowOpacity, qint64 durationMs,
                qint64 wallMs, bool animated);

/// Where the bar of a sweep track starts: 0 at rest, back and forth
/// (`durationMs` each way, eased) while animated. The bar is
/// max(height, barFraction × width) wide.
double sweepBarX(const QRectF& rect, double barFraction, qint64 durationMs, qint64 wallMs, bool animated);
void sweepTrack(QPainter& painter, const QRectF& rect, const QColor& track, const QColor& bar, double barFraction,
                qint64 durationMs, qint64 wallMs, bool animated);

/// The turn of a spinning arc in degrees clockwise from the top (0 when still).
double spinDegrees(qint64 durationMs, qint64 wallMs, bool animated);
/// A circle track and an arc over it from the top, `trimEnd` of the circle
/// long, turning once per `durationMs` while animated. Radius
/// max((min side − lineWidth) / 2, 1).
void spinningArc(QPainter& painter, const QRectF& rect, double lineWidth, double trimEnd, const QColor& track,
                 const QColor& stroke, qint64 durationMs, qint64 wallMs, bool animated);

/// The live status line: "Live" (bold, the live colour), "·" and the status
/// text, 8 points apart; an overflow of at most 4 points narrows both gaps
/// to fit, a larger one truncates the status text.
struct LiveStatusLayout {
    double gap = 8;
    QRectF live;
    /// Empty: not drawn.
    QRectF dot;
    QRectF status;
};
LiveStatusLayout liveStatusLayout(double liveWidth, double dotWidth, double statusWidth, const QRectF& rect);
/// The fonts of the line: `base` at the caption size, bold for "Live".
QFont liveStatusFont(const QFont& base, bool bold);
void liveStatus(QPainter& painter, const QRectF& rect, const QString& statusLine, const QFont& base, ColorScheme scheme);

/// `text` at the left of `rect`, vertically centred, in `tint`; with
/// `shimmer` and `animated` a lighter band crosses it every 2 s.
void word(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& tint,
          qint64 wallMs, bool shimmer, bool animated);

} // namespace tolvane::WorkingLayers
