#pragma once
// The pose of the nodding terminal caret at a phase of its 1.2-second cycle:
// s = sin(2π × phase / 1.2) (0 with Reduce Motion); the chevron lifts and the
// underscore slides by 1.5·s points, the chevron tilts by 7·s degrees. Pure.

#include <QtCore/QtGlobal>

#include <cmath>

namespace tolvane {

struct TerminalCaretPose {
    static constexpr double periodSeconds = 1.2;

    double lift = 0;
    double slide = 0;
    double tilt = 0;

    TerminalCaretPose() = default;
    TerminalCaretPose(double phase, bool reduceMotion)
    {
        const double s = reduceMotion ? 0.0 : std::sin(2 * M_PI * phase / periodSeconds);
        lift = 1.5 * s;
        slide = 1.5 * s;
        tilt = 7 * s;
    }
    /// The pose at a moment of the wall clock, so every caret moves in step.
    static TerminalCaretPose atWallMs(qint64 wallMs, bool reduceMotion)
    {
        const qint64 period = qint64(periodSeconds * 1000);
        qint64 at = wallMs % period;
        if (at < 0) at += period;
        return TerminalCaretPose(double(at) / 1000.0, reduceMotion);
    }

    bool operator==(const TerminalCaretPose&) const = default;
};

} // namespace tolvane
