#pragma once

namespace tolvane {

/// A flick that decays: 0.35 of the measured velocity, clamped to ±500,
/// multiplied by 0.72 per step, over below 24.
struct TerminalScrollMomentum {
    double velocity = 0;

    explicit TerminalScrollMomentum(double velocityY);
    double nextDelta(double interval);
};

} // namespace tolvane
