#pragma once
// How a window tells every session header below it to hide or show its
// session list, and what the header's left button is to say. A value: the
// window makes a new one whenever the list's visibility changes, so the label
// always matches. `toggle` runs on the main thread.

#include <QtCore/QString>

#include <functional>

namespace tolvane {

struct SessionRailToggle {
    std::function<void()> toggle;
    bool railShowing = true;
    bool isDrawer = false;

    /// "Sessions" for a drawer, else "Hide sessions" / "Show sessions".
    QString label() const
    {
        if (isDrawer) return QStringLiteral("Sessions");
        return railShowing ? QStringLiteral("Hide sessions") : QStringLiteral("Show sessions");
    }
    QString systemImage() const { return QStringLiteral("sidebar.left"); }
};

} // namespace tolvane
