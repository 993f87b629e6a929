#pragma once
// The 7-point status dot in the title line of a rail row. Three looks: a
// steady dot in the row's colour; the shared working dot while the session
// works; and a calm opacity pulse (down to 0.35 over 2.8 s, following the
// wall clock) while it waits on helpers. The calm pulse holds still while the
// working-animation gate is inactive or the surface is hidden, and gives way
// to the steady dot under Reduce Motion. It never takes clicks.

#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

namespace tolvane::LiveActivityDot {

inline constexpr double size = 7;

enum class Look { steady, working, calmPulse };

/// Working for a pulse that is not calm; the calm pulse unless Reduce
/// Motion; steady otherwise.
Look look(bool pulses, bool calmPulse, bool reduceMotion);
/// Whether the dot moves now: a working or calm look while `active` (the
/// gate is active and the surface visible).
bool moves(Look look, bool active);
/// Paints the dot centred in `rect` (7 by 7).
void paint(QPainter& painter, const QRectF& rect, const QColor& color, Look look, bool active, ColorScheme scheme,
           qint64 wallMs);
/// The opacity of the dot's colour now (1 unless the calm pulse moves).
double calmOpacity(Look look, bool active, qint64 wallMs);

} // namespace tolvane::LiveActivityDot
