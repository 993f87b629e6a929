#pragma once
// What a pulse coordinator publishes to the surfaces that draw the background
// pulse: whether the surface shows work, whether it may animate, and the
// timing of the current run of work, typing pause and resume. Times are wall
// seconds since 1 January 2001 UTC. Pure value.

#include <optional>

namespace tolvane {

struct WorkingPulseState {
    /// The agent works and the surface is active.
    bool isWorking = false;
    /// The agent works, whether or not the surface is active.
    bool rawIsWorking = false;
    bool surfaceActive = true;
    /// The gate lets animations run here (false without work or under Reduce Motion).
    bool gateActive = true;
    /// The typing pause applies here.
    bool isTyping = false;
    std::optional<double> workStartedAt;
    std::optional<double> typingStartedAt;
    /// The phase (0 to 3) held during the typing pause.
    std::optional<int> typingPhaseIndex;
    /// The phase boundary at which the pulse resumes after typing.
    std::optional<double> resumeHoldUntil;
    std::optional<int> resumeFromPhaseIndex;

    bool animated() const { return isWorking && surfaceActive && gateActive && !isTyping; }
    bool operator==(const WorkingPulseState&) const = default;
};

} // namespace tolvane
