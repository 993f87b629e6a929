#pragma once
// The rule that turns transcript scroll samples into whether the view follows
// the newest row, how far it is from the bottom, whether the jump button
// shows, and whether a re-pin is needed now. Lengths in points.

#include <optional>

namespace tolvane {

struct ChatScrollPolicy {
    struct Geometry {
        double offset = 0;
        double contentHeight = 0;
        double viewportHeight = 0;
        bool operator==(const Geometry&) const = default;
    };

    bool followsLatest = true;
    double distanceFromBottom = 0;
    bool viewportChanged = false;
    std::optional<Geometry> previous;

    /// Feeds one sample; true when the view should scroll to the newest row now.
    bool observe(const Geometry& sample, bool userInitiated);
    void jumpToLatest() { followsLatest = true; }
    void jumpToOlder() { followsLatest = false; }
    /// More than 80 points from the bottom.
    bool showsJump() const { return distanceFromBottom > 80; }

    bool operator==(const ChatScrollPolicy&) const = default;
};

} // namespace tolvane
