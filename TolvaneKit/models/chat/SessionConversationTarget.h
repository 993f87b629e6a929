#pragma once
// The address of one conversation: machine, CLI kind and session id.
//
// The machine id and the CLI kind are kept as their raw wire texts. Their JSON
// forms follow the machine-id and CLI-kind rules: a machine that is not text
// reads as the empty machine id (never a failure); a CLI kind must be text.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace tolvane {

struct SessionConversationTarget {
    QString machine;
    QString cli;
    QString id;

    /// "machine|cli|id", nothing trimmed or escaped.
    QString workspaceKey() const;

    static SessionConversationTarget fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;

    /// Machine id reading: text gives that text, any other value the empty id.
    static QString decodeMachine(const QJsonValue& value);
    /// CLI kind reading: must be text.
    static QString decodeCli(const QJsonValue& value, const QString& path);

    bool operator==(const SessionConversationTarget&) const = default;
};

size_t qHash(const SessionConversationTarget& target, size_t seed = 0) noexcept;

} // namespace tolvane
