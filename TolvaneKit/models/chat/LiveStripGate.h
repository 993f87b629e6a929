#pragma once
// When the live terminal strip under a transcript shows: at once on a working
// reading, and hidden only after idle readings have persisted, the transcript
// has been quiet and the strip has been up for a minimum time. Moments are
// wall-clock times taken from the owner's injected clock.

#include "TolvaneKit/models/chat/SessionChatActivity.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct LiveStripGate {
    enum class Reading { working, idle, inconclusive };

    static constexpr double minimumVisible = 3.0; // seconds
    static constexpr int hideAfter = 2;             // idle readings
    static constexpr double quietSpan = 1.5;       // seconds

    bool isVisible = false;
    std::optional<QDateTime> shownAt;
    std::optional<QDateTime> firstIdleAt;
    int idleReadings = 0;
    std::optional<QDateTime> lastEventAt;

    static Reading reading(SessionChatActivity::State state);
    void observe(Reading reading, const QDateTime& now);
    void noteEvent(const QDateTime& moment) { lastEventAt = moment; }

    /// Whether the strip's preview only repeats the last message shown.
    static bool previewRepeats(const QString& preview, const std::optional<QString>& lastMessage, bool waiting);

    bool operator==(const LiveStripGate&) const = default;
};

} // namespace tolvane
