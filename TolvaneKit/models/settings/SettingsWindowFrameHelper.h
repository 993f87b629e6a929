#pragma once
// The Settings window's size rules against the visible frame of its screen
// (the screen without panels): the frame it opens with when none was saved
// (24 points inside on every side, centred), the smallest size it may shrink
// to (W - 48 by H - 48 within 320...900 by 320...700; 480 by 400 with no
// screen), and the fit of a saved frame (a frame wider or taller than the
// screen shrinks, at its origin, to the caps; one that fits stays as saved).
// Pure.

#include <QtCore/QRect>
#include <QtCore/QSize>

#include <optional>

namespace tolvane::SettingsWindowFrameHelper {

inline constexpr int kMargin = 24;

QRect clampedFrame(const QRect& visible);
QSize minSize(const std::optional<QRect>& visible);
/// The saved frame as the window takes it on `visible`.
QRect fittedSavedFrame(const QRect& saved, const QRect& visible);
/// Whether `frame` shares no point with any of `screens` (it must not open there).
bool offEveryScreen(const QRect& frame, const QList<QRect>& screens);

} // namespace tolvane::SettingsWindowFrameHelper
