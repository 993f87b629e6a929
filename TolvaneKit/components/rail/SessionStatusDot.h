#pragma once
// The small dot that tells what a session is doing: a flat circle in the
// status colour of its tint, or the animated working dot while it pulses.
// Hidden from accessibility (callers say the status in their own label).

#include "TolvaneKit/models/sessionactions/SessionActivity.h"
#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QRectF>

class QPainter;

namespace tolvane {

struct SessionStatusDot {
    SessionActivity::Tint tint = SessionActivity::Tint::grey;
    bool pulses = false;
    double size = 7;

    /// A flat dot that never pulses.
    SessionStatusDot(SessionActivity::Tint tint, double size = 7);
    /// The activity's tint and pulse.
    SessionStatusDot(const SessionActivity& activity, double size = 7);

    /// The square frame of the dot centred in `rect`.
    QRectF frame(const QRectF& rect) const;
    /// Draws the working dot when pulsing, else the flat circle.
    void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, qint64 wallMs, bool animate) const;
};

} // namespace tolvane
