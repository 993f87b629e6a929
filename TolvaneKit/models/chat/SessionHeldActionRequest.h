#pragma once
// Body of a held-message action ("/api/home/chat/held") and the texts the
// store shows when one fails.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>

#include <optional>

namespace tolvane {

struct SessionHeldActionRequest {
    QString machine;
    QString cli;
    QString id;
    QString clientEventID;
    /// "clear_and_send" or "cancel" (open vocabulary).
    QString action;

    static SessionHeldActionRequest make(const SessionConversationTarget& target, const QString& clientEventID,
                                         const QString& action);

    QJsonObject toJson() const;
    /// Compact bytes: machine, cli, id, action, clientEventId.
    QByteArray toBytes() const;

    /// The notice of a failed action: "Could not cancel: " (action "cancel") or
    /// "Could not clear the input box: " followed by the reason, or by "The
    /// action did not complete." when there is none.
    static QString failureText(const QString& action, const std::optional<QString>& reason);

    bool operator==(const SessionHeldActionRequest&) const = default;
};

} // namespace tolvane
