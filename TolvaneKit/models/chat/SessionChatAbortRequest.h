#pragma once
// Body of a stop ("/api/home/chat/abort"), the CLIs that accept one, and the
// reading of its answer.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionStopRefused.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>

#include <optional>

namespace tolvane {

struct SessionChatAbortRequest {
    QString machine;
    QString cli;
    QString id;

    static SessionChatAbortRequest make(const SessionConversationTarget& target);
    /// The CLI kinds that accept a stop (exact keys).
    static bool supports(const QString& cli);

    QJsonObject toJson() const;
    /// Compact bytes: machine, cli, id.
    QByteArray toBytes() const;

    /// The reading of a stop answer {ok, error, message, stopped}: `refused`
    /// when `ok` is false or absent; otherwise success, with the notice
    /// "Stopped" when `stopped` is absent or true.
    struct Outcome {
        std::optional<SessionStopRefused> refused;
        std::optional<QString> notice;
    };
    static Outcome evaluate(std::optional<bool> ok, std::optional<bool> stopped, const std::optional<QString>& error,
                            const std::optional<QString>& message);
    /// "Could not stop this session: " followed by the failure's description.
    static QString failureText(const QString& description);

    bool operator==(const SessionChatAbortRequest&) const = default;
};

} // namespace tolvane
