/*
 * Computes the Settings window's opening frame, smallest size and restored frame from plain
 * rectangles, with no window or screen object involved.
 */
#include "TolvaneKit/models/settings/SettingsWindowFrameHelper.h"

#include <QtCore/QList>

#include <algorithm>

namespace tolvane::SettingsWindowFrameHelper {

QRect clampedFrame(const QRect& visible)
{
    const int width = std::max(0, visible.width() - 2 * kMargin);
    const int height = std::max(0, visible.height() - 2 * kMargin);
    // A 1000 by 800 screen at the origin gives 952 by 752 at (24, 24); a side of 48 or less gives
    // 0.
    return QRect(visible.x() + (visible.width() - width) / 2, visible.y() + (visible.height() - height) / 2, width, height);
}

QSize minSize(const std::optional<QRect>& visible)
{
    if (!visible) return QSize(480, 400);
    return QSize(std::clamp(visible->width() - 2 * kMargin, 320, 900), std::clamp(visible->height() - 2 * kMargin, 320, 700));
}

QRect fittedSavedFrame(const QRect& saved, const QRect& visible)
{
    // One oversized side brings both under the caps: 1200 by 790 on a 1000 by 800 screen becomes
    // 952 by 752.
    if (saved.width() <= visible.width() && saved.height() <= visible.height()) return saved;
    const QSize minimum = minSize(visible);
    const int widthCap = std::max(minimum.width(), visible.width() - 2 * kMargin);
    const int heightCap = std::max(minimum.height(), visible.height() - 2 * kMargin);
    return QRect(saved.topLeft(), QSize(std::min(widthCap, saved.width()), std::min(heightCap, saved.height())));
}

bool offEveryScreen(const QRect& frame, const QList<QRect>& screens)
{
    // With no screens this is true, as none_of holds for an empty list.
    return std::none_of(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.intersects(frame); });
}

} // namespace tolvane::SettingsWindowFrameHelper
