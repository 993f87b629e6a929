#pragma once
// The line of the working indicator under the newest transcript row, and the
// carrying of the moment the agent started working from reading to reading.

#include "TolvaneKit/models/chat/SessionChatActivity.h"

#include <QtCore/QDateTime>

#include <optional>

namespace tolvane {

struct ChatWorkingIndicatorModel {
    SessionChatActivity::State state = SessionChatActivity::State::working;
    QString text;
    QString phrase;
    QString elapsed;

    /// None for idle, unknown, disconnected and error readings.
    static std::optional<ChatWorkingIndicatorModel> make(const SessionChatActivity& activity, const QString& provider,
                                                         const std::optional<QDateTime>& workingSince,
                                                         const QDateTime& now);
    /// The working start to keep after a reading.
    static std::optional<QDateTime> track(const std::optional<QDateTime>& since, const SessionChatActivity& activity,
                                          const QDateTime& now);
    /// "59s", "1m 00s", "2m 05s", "60m 00s".
    static QString elapsedText(double seconds);

    bool operator==(const ChatWorkingIndicatorModel&) const = default;
};

} // namespace tolvane
