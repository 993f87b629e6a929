#pragma once
// The answer of a chat send, and how the store reads it.

#include "TolvaneKit/models/chat/SessionConversationReceipt.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>

#include <optional>

namespace tolvane {

struct SessionConversationSendResponse {
    bool ok = false;
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    std::optional<SessionConversationReceipt> receipt;
    std::optional<QString> error;
    std::optional<QString> notice;
    std::optional<QString> userEventID;
    std::optional<QString> nextCursor;

    /// `machine`, `cli` and `id` all present and equal to the target's.
    bool names(const SessionConversationTarget& target) const;

    /// What the answer means for the send of `clientEventID` to `target`.
    struct Outcome {
        enum class Kind {
            Notice,        ///< completed without a receipt; `text` is the notice
            NoReceipt,     ///< failed; `text` is the reason
            Mismatched,    ///< failed; the answer was for another send or session
            Rejected,      ///< failed; the matching receipt says "failed"
            Receipt,       ///< a matching receipt for the delivery rules
        };
        Kind kind = Kind::NoReceipt;
        QString text;
        bool operator==(const Outcome&) const = default;
    };
    Outcome evaluate(const SessionConversationTarget& target, const QString& clientEventID) const;

    static SessionConversationSendResponse fromJson(const QJsonValue& value, const QString& path = {});
    static SessionConversationSendResponse fromBytes(const QByteArray& bytes);
    bool operator==(const SessionConversationSendResponse&) const = default;
};

} // namespace tolvane
