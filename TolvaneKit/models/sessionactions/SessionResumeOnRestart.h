#pragma once
// A session's resume-on-restart record, carried whole by session rows.

#include "TolvaneKit/models/sessionactions/ResumeOnRestartState.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionResumeOnRestart {
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> cwd;
    std::optional<QString> since;
    std::optional<bool> enabled;
    std::optional<bool> supported;
    std::optional<ResumeOnRestartState> state;
    std::optional<bool> paused;
    std::optional<QString> pausedReason;
    std::optional<QString> pausedAt;
    std::optional<QString> lastResumedAt;
    std::optional<QString> lastError;
    std::optional<qint64> attemptsThisBoot;

    /// Every key may be missing or null. "state": any value other than a raw
    /// state text reads as `unknown` (never fails). Any other key of the
    /// wrong JSON type fails the record.
    static SessionResumeOnRestart fromJson(const QJsonValue& value, const QString& path);
    /// Writes only the fields that hold a value.
    QJsonObject toJson() const;

    /// `enabled` is true (empty counts as false).
    bool isEnabled() const { return enabled == true; }
    /// The state is `resumeFailed` or `paused`.
    bool canResumeNow() const;
    /// The session's resume badge; none unless enabled.
    std::optional<QString> badgeText() const;
    /// The state line of the session in the resume-on-restart list (whether
    /// or not it is enabled).
    QString stateText() const;
    /// The local short time (hour and minute, current locale and time zone)
    /// of an ISO-8601 date-time with, else without, fractional seconds; none
    /// for an empty or unreadable text.
    static std::optional<QString> clock(const std::optional<QString>& isoText);

    bool operator==(const SessionResumeOnRestart&) const = default;
};

size_t qHash(const SessionResumeOnRestart& record, size_t seed = 0);

} // namespace tolvane
