#pragma once
// The session key a session view last reset itself for. A view keeps one,
// compares the current session key ("machine|cli|id", possibly with more
// parts) with `activeKey` before it polls, and when they differ stores the
// new key and clears its per-session state, so a view reused for another
// session never shows the old session's data.

#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionTabResetTracker {
    std::optional<QString> activeKey;

    bool operator==(const SessionTabResetTracker&) const = default;
};

} // namespace tolvane
