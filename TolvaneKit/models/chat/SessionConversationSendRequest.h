#pragma once
// Body of a chat send ("/api/home/chat/send"). Written in a fixed member
// order; absent fields are left out.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct SessionConversationSendRequest {
    QString machine;
    QString cli;
    QString id;
    QString text;
    QString clientEventID;
    std::optional<QStringList> attachmentIds;
    std::optional<QString> retryOf;
    std::optional<QString> inputMode;
    bool acceptFirst = true;
    std::optional<QString> undoOf;

    /// A body with the five fixed fields; the rest at their defaults.
    static SessionConversationSendRequest make(const SessionConversationTarget& target, const QString& text,
                                               const QString& clientEventID);
    /// "steer" for "tolvane", "auto" for "claude" and "codex", else none.
    static std::optional<QString> defaultInputMode(const QString& cli);
    /// A fresh client event id: a random UUID in lower-case text.
    static QString freshClientEventID();

    /// An owner send as the store makes it: fresh id, attachment ids only when
    /// there are some, "queue" or the CLI's default input mode, `undoOf` only
    /// for the undo notice.
    static SessionConversationSendRequest forSend(const SessionConversationTarget& target, const QString& text,
                                                  const QStringList& attachmentIds, bool queue,
                                                  const std::optional<QString>& undoOf = std::nullopt);
    /// A send-again of a failed send: fresh id, `retryOf` the failed send's id,
    /// default input mode, no attachments, no `undoOf`.
    static SessionConversationSendRequest forSendAgain(const SessionConversationTarget& target, const QString& text,
                                                       const QString& retryOf);

    QJsonObject toJson() const;
    /// Compact bytes in the order machine, cli, id, text, attachmentIds,
    /// retryOf, inputMode, acceptFirst, undoOf, clientEventId.
    QByteArray toBytes() const;

    bool operator==(const SessionConversationSendRequest&) const = default;
};

} // namespace tolvane
