#pragma once
// The newest published version of one CLI kind, as the server knows it.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct CLILatestEntry {
    /// "ok" when `latest` is known; "unknown" when the server says nothing.
    QString status = QStringLiteral("unknown");
    /// As the server has it (may carry a "v" or extra words).
    std::optional<QString> latest;
    std::optional<QString> error;

    /// `latest` when the status is exactly "ok" and it is not empty.
    std::optional<QString> usableLatest() const;

    /// Strict types; every key optional ("status" defaults to "unknown").
    static CLILatestEntry fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    friend bool operator==(const CLILatestEntry&, const CLILatestEntry&) = default;
};

} // namespace tolvane
