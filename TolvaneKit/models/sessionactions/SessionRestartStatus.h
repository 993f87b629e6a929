#pragma once
// The restart state of one session as the server reports it in session rows.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionRestartStatus {
    /// "restarting", "still_starting", "failed" or any other text, carried unchanged.
    QString state;
    /// When the state began, as sent.
    QString since;
    std::optional<QString> reason;

    /// "state" and "since" required text; "reason" optional text.
    static SessionRestartStatus fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const SessionRestartStatus&) const = default;
};

size_t qHash(const SessionRestartStatus& status, size_t seed = 0);

} // namespace tolvane
