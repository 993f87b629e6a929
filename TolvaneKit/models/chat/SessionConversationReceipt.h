#pragma once
// The delivery receipt of one owner message, as the home server reports it.
// Every key is optional; "status" falls back to "state" and then to "unknown",
// "stage" falls back to "detail". `status` is compared after lower-casing, every
// other code exactly.

#include "TolvaneKit/core/JsonNodes.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionConversationReceipt {
    struct ClearedInput {
        QString kind;
        std::optional<QString> text;
        std::optional<bool> partial;

        static ClearedInput fromJson(const QJsonValue& value, const QString& path = {});
        QJsonObject toJson() const;
        bool operator==(const ClearedInput&) const = default;
    };

    std::optional<QString> clientEventID;
    QString status = QStringLiteral("unknown");
    std::optional<QString> stage;
    std::optional<QString> transportStage;
    std::optional<QString> error;
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<ClearedInput> cleared;
    std::optional<QString> draft;
    std::optional<QString> deliveryMode;
    std::optional<bool> notCleared;
    std::optional<bool> settled;

    /// `status` under its second name.
    const QString& state() const { return status; }
    /// `error` when present, else `stage`.
    std::optional<QString> detail() const;
    bool isTerminalWritten() const;
    std::optional<QString> heldDraft() const;
    bool heldClearFailed() const;
    bool heldQueued() const;
    bool canClearInputBox() const;
    bool isQueuedUntilTurnEnd() const;
    bool isSettledUnknownOutcome() const;
    /// `status` lower-cased, as every rule compares it.
    QString loweredStatus() const { return status.toLower(); }

    static SessionConversationReceipt fromJson(const QJsonValue& value, const QString& path = {});
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static SessionConversationReceipt readNode(Node& node);
    QJsonObject toJson() const;

    bool operator==(const SessionConversationReceipt&) const = default;
};

} // namespace tolvane
