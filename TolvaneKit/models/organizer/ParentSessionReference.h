#pragma once
// The parent session of a session.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ParentSessionReference {
    /// None means the home server.
    std::optional<QString> machine;
    QString cli;
    QString id;

    /// A JSON object: "cli" and "id" required text, "machine" optional text.
    /// A machine or CLI key holding "|" fails, so the key names one session.
    static ParentSessionReference fromJson(const QJsonValue& value, const QString& path);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static ParentSessionReference readNode(Node& node);
    QJsonObject toJson() const;

    /// The parent's session key: machine (or "server"), "|", cli, "|", id.
    QString sessionKey() const;
    /// `id` is neither empty nor exactly "unknown".
    bool isKnown() const;
    /// "Parent unknown", or "Parent " + the session key.
    QString displayLabel() const;

    bool operator==(const ParentSessionReference&) const = default;
};

size_t qHash(const ParentSessionReference& parent, size_t seed = 0);

} // namespace tolvane
