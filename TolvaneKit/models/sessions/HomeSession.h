#pragma once
// One saved (history) session of an agent CLI on a machine.

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct HomeSession {
    QString id;
    std::optional<QString> label;
    std::optional<QString> cwd;
    /// Time of the last change, as sent.
    QString modified;
    /// Time of last use, as sent.
    std::optional<QString> lastUsedAt;

    /// Strict: "id" and "modified" required text; "label", "cwd",
    /// "lastUsedAt" optional text.
    static HomeSession fromJson(const QJsonValue& value, const QString& path);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static HomeSession readNode(Node& node);
    QJsonObject toJson() const;

    /// `label` when it holds more than spaces and tabs (shown untrimmed), else `id`.
    QString displayLabel() const;
    /// `modified` read by the conversation chronology (numbers above 1e11 are ms).
    std::optional<QDateTime> modifiedDate() const;
    /// `lastUsedAt` read by the session date parser; no fall-back to `modified`.
    std::optional<QDateTime> activityDate() const;

    bool operator==(const HomeSession&) const = default;
};

size_t qHash(const HomeSession& session, size_t seed = 0);

} // namespace tolvane
