#pragma once
// The zoom and pan of one Computer slot's stage. The fit state is scale 1 at
// offset (0, 0).

namespace tolvane {

struct ComputerZoomState {
    double scale = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;

    bool isFit() const { return *this == ComputerZoomState{}; }
    friend bool operator==(const ComputerZoomState&, const ComputerZoomState&) = default;
};

} // namespace tolvane
