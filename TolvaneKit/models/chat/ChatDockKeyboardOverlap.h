#pragma once
// How far a docked composer must move up to clear an on-screen keyboard.

#include <QtCore/QRectF>

namespace tolvane::ChatDockKeyboardOverlap {

/// 0 unless both rectangles are non-empty and overlap with positive area;
/// otherwise the dock's bottom minus the keyboard's top (y grows downward).
double displacement(const QRectF& dock, const QRectF& keyboard);

} // namespace tolvane::ChatDockKeyboardOverlap
