#pragma once
// The home server's daily fleet CLI update (GET "/api/home/update/schedule"):
// on or off, its hour, the next run and the last run, with the lines the
// settings show under the automatic-update setting, in US Eastern time.

#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

namespace tolvane {

struct UpdateScheduleStatus {
    struct LastRun {
        QString at;
        /// The fleet update operation the run started ("/api/home/update?id=").
        std::optional<QString> operationId;
        QString outcome;
        /// One line; its comma-separated parts may hold "<n> failed".
        QString summary;

        /// The first "<n> failed" part of the summary ("(?:^|, )([0-9]+)
        /// failed(?:$|, )"); 0 without one or when n does not fit 64 bits.
        qint64 failedCount() const;
        /// Strict: "at", "outcome", "summary" required; null is absent.
        static LastRun fromJson(const QJsonValue& value, const QString& path);
        friend bool operator==(const LastRun&, const LastRun&) = default;
    };

    std::optional<bool> ok;
    bool enabled = false;
    qint64 hour = 0;
    std::optional<QString> timeZone;
    std::optional<QString> nextRunAt;
    std::optional<LastRun> lastRun;

    /// "America/New_York", made once.
    static const QTimeZone& zone();
    /// An instant as en_US medium date and short time in `zone()`, with
    /// narrow and plain no-break spaces turned into spaces.
    static QString eastern(const QDateTime& instant);
    /// An ISO-8601 internet date-time with or without fractional seconds;
    /// none when unreadable.
    static std::optional<QDateTime> readTimestamp(const QString& text);

    /// "Never run yet", or "Last run: <time> — <summary>" (the raw "at" when
    /// it is unreadable).
    QString lastRunLine() const;
    /// "Next run: <time>" only when enabled and "nextRunAt" is readable.
    std::optional<QString> nextRunLine() const;

    /// Strict: "enabled" and "hour" required; unknown keys ignored; null is absent.
    static UpdateScheduleStatus fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const UpdateScheduleStatus&, const UpdateScheduleStatus&) = default;
};

} // namespace tolvane
