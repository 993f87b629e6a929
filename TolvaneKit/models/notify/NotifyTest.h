#pragma once
// The test message's answer (a result per channel, read as one summary line)
// and the body that lifts the mute of one session.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct NotifyTestResult {
    /// True when the test reached the channel; false or absent: failed.
    std::optional<bool> ok;
    std::optional<QString> error;

    static NotifyTestResult fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const NotifyTestResult&) const = default;
};

struct NotifyTestResponse {
    bool ok = false;
    std::optional<QMap<QString, NotifyTestResult>> results;
    std::optional<QString> error;

    /// "ok" is required and a boolean; a wrong type anywhere fails the whole answer.
    static NotifyTestResponse fromJson(const QJsonValue& value, const QString& path);
    /// Channels in descending key order, "Push: …" for "push" and "Telegram: …"
    /// for any other key, "delivered" or "failed (<error>)", joined " · ";
    /// without results the answer's error, else "Sent.".
    QString summary() const;
};

struct NotifyUnmuteRequest {
    QString machine;
    QString cli;
    QString id;

    /// {"session":{"machine","cli","id"}}, all three always written.
    QByteArray toJsonBytes() const;
    bool operator==(const NotifyUnmuteRequest&) const = default;
};

} // namespace tolvane
