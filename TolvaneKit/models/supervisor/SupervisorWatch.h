#pragma once
// A persistent, read-only watch the home server keeps on one exact session,
// the answer of the watches route, and the two bodies that change a watch.
// Read strictly: a missing required key or a wrong type fails the answer.

#include "TolvaneKit/models/supervisor/SupervisorSession.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>

#include <optional>

namespace tolvane {

struct SupervisorWatch {
    SupervisorSession session;
    QString title;
    bool enabled = false;
    std::optional<QString> checkedAt;
    std::optional<QString> changedAt;
    std::optional<QString> source;
    QString tail;
    std::optional<QString> error;
    std::optional<QString> pausedAt;

    /// The watch's identity: its session.
    const SupervisorSession& id() const { return session; }
    /// "pausedAt" present and not empty.
    bool isPaused() const { return pausedAt && !pausedAt->isEmpty(); }
    /// An ISO-8601 internet date-time, with or without fractional seconds;
    /// none for no text or any other form.
    static std::optional<QDateTime> date(const std::optional<QString>& text);
    /// Enabled and its last check is missing, unreadable, or older than
    /// max(90 s, 3 × interval) at `now` (strictly).
    bool isStale(const QDateTime& now, qint64 intervalSeconds) const;
    /// The staleness bound in seconds: max(90, 3 × interval), saturating.
    static qint64 staleAfterSeconds(qint64 intervalSeconds);

    static SupervisorWatch fromJson(const QJsonValue& value, const QString& path = {});
    /// Absent optionals are left out.
    QJsonObject toJson() const;

    friend bool operator==(const SupervisorWatch&, const SupervisorWatch&) = default;
};

struct SupervisorWatchesResponse {
    bool ok = false;
    QList<SupervisorWatch> watches;
    qint64 intervalSeconds = 0;

    /// All three keys required; one bad watch fails the answer.
    static SupervisorWatchesResponse fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
};

/// Turns the watch of one session on or off: {"session", "enabled"}.
struct SupervisorWatchRequest {
    SupervisorSession session;
    bool enabled = true;
    QByteArray toJsonBytes() const;
};

/// Removes the watch of one session: {"session", "remove": true}.
struct SupervisorWatchRemoveRequest {
    SupervisorSession session;
    bool remove = true;
    QByteArray toJsonBytes() const;
};

} // namespace tolvane
