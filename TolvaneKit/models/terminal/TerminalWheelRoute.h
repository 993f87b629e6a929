#pragma once

namespace tolvane {

/// Where a scroll-wheel event goes.
enum class TerminalWheelRoute { emulator, localHistory, application };

namespace TerminalWheelRouting {
inline constexpr int boundedScrollbackLines = 10000;
TerminalWheelRoute resolve(bool mouseTracking, bool alternateScreen);
} // namespace TerminalWheelRouting

} // namespace tolvane
