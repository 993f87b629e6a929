#pragma once
// Releasing finished worker sessions on "/api/home/session-tags": what a
// clean-up aims at, the answer of a preview (dry run) or a run, and the
// confirmation line shown over a preview.

#include "TolvaneKit/models/organizer/SessionTagIdentity.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace tolvane {

/// The finished workers of one parent, exactly some sessions, or the
/// server's "workers" scope.
struct SessionTagCleanupTarget {
    struct Parent {
        SessionTagIdentity identity;
        bool operator==(const Parent&) const = default;
    };
    struct Sessions {
        QList<SessionTagIdentity> identities;
        bool operator==(const Sessions&) const = default;
    };
    struct Workers {
        bool operator==(const Workers&) const = default;
    };

    std::variant<Parent, Sessions, Workers> value;

    static SessionTagCleanupTarget parent(SessionTagIdentity identity) { return {Parent{std::move(identity)}}; }
    static SessionTagCleanupTarget sessions(QList<SessionTagIdentity> list) { return {Sessions{std::move(list)}}; }
    static SessionTagCleanupTarget workers() { return {Workers{}}; }

    bool operator==(const SessionTagCleanupTarget&) const = default;
};

/// The body of a clean-up: "action" "cleanup", exactly one of "parent",
/// "scope" and "sessions", and "dryRun" true for a preview (left out for a run).
struct SessionTagCleanupRequest {
    SessionTagCleanupTarget target;
    bool dryRun = false;

    QJsonObject toJson() const;
    QByteArray toBytes() const;
};

struct SessionTagCleanupItem {
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> status;
    std::optional<bool> keep;

    static SessionTagCleanupItem fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const SessionTagCleanupItem&) const = default;
};

struct SessionTagCleanupSkip {
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    /// "still_working", "keep" or any other reason (counted as other).
    QString reason;
    std::optional<QString> detail;

    static SessionTagCleanupSkip fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const SessionTagCleanupSkip&) const = default;
};

struct SessionTagCleanupResult {
    /// Absent or null reads as true.
    bool ok = true;
    std::optional<QList<SessionTagCleanupItem>> selected;
    std::optional<QList<SessionTagCleanupItem>> released;
    QList<SessionTagCleanupSkip> skipped;
    std::optional<QString> note;

    static SessionTagCleanupResult fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// Skips whose reason is exactly "still_working".
    qsizetype stillWorking() const;
    /// Skips whose reason is exactly "keep".
    qsizetype kept() const;
    /// "1 still working, 2 kept and 1 other"; none when nothing was skipped.
    std::optional<QString> skippedClause() const;
    /// "Clean up 3 finished workers? … will be skipped." or
    /// "No finished workers to clean up — … ."
    QString confirmText() const;
};

} // namespace tolvane
