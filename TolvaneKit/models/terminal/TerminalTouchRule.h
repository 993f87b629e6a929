/*
 * Declares the touch outcomes and a classifier that takes the movement, the elapsed time and
 * whether the touch ended.
 */
#pragma once

namespace tolvane {

enum class TerminalTouchIntent { pending, scroll, selectText, tap };

namespace TerminalTouchRule {
inline constexpr double movementLimit = 8;
inline constexpr double selectionDelay = 0.5;
TerminalTouchIntent classify(double movement, double elapsed, bool ended);
} // namespace TerminalTouchRule

} // namespace tolvane
