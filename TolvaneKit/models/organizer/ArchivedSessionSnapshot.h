#pragma once
// What the server keeps of an archived session so that the rail can still
// list it.

#include "TolvaneKit/models/organizer/SessionType.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ArchivedSessionSnapshot {
    /// None means the home server.
    std::optional<QString> machine;
    QString cli;
    QString id;
    std::optional<QString> title;
    std::optional<QString> modified;
    std::optional<SessionType> type;

    /// Strict: "cli", "id" required text; a "type" other than the three type
    /// texts fails; optional members of the wrong type fail.
    static ArchivedSessionSnapshot fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// `title` when present, not empty and not `id`; otherwise "Untitled " +
    /// the CLI key with each word capitalised + " session".
    QString displayTitle() const;

    bool operator==(const ArchivedSessionSnapshot&) const = default;
};

size_t qHash(const ArchivedSessionSnapshot& snapshot, size_t seed = 0);

} // namespace tolvane
