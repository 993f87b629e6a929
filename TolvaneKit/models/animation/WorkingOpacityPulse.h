#pragma once
// The opacity of a breathing dot at a moment of the wall clock: from 1 down to
// `lowOpacity` and back, `durationMs` each way, ease-in-ease-out, forever.
// The phase is read from the wall clock (milliseconds since 1970), so every
// pulse of the same duration is in step wherever it is drawn. Pure.

#include <QtCore/QtGlobal>

namespace tolvane::WorkingOpacityPulse {

/// The calm pulse of a session waiting on its helpers.
inline constexpr double calmLowOpacity = 0.35;
inline constexpr qint64 calmDurationMs = 2800;
/// The working dot's own breathing.
inline constexpr double workingLowOpacity = 0.35;
inline constexpr qint64 workingDurationMs = 1400;

double opacity(double lowOpacity, qint64 durationMs, qint64 wallMs);

} // namespace tolvane::WorkingOpacityPulse
