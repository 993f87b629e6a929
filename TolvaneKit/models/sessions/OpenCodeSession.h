#pragma once
// One OpenCode conversation that the home server runs itself. Decoded only.

#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct OpenCodeSession {
    QString id;
    QString title;
    std::optional<QString> workspace;
    std::optional<QString> model;
    std::optional<QDateTime> updatedAt;

    /// "id" required text; "title" text, empty when missing or null;
    /// "workspace", "model" optional text. "updatedAt" never fails: a number
    /// is always milliseconds since 1970; a text is read by the session date
    /// parser; anything else gives none.
    static OpenCodeSession fromJson(const QJsonValue& value, const QString& path);

    /// `updatedAt`, or the distant past (0001-01-01 00:00 UTC).
    QDateTime created() const;

    bool operator==(const OpenCodeSession&) const = default;
};

} // namespace tolvane
