#pragma once
// The server's answer to a batch of connection traces (read only). "ok" is
// required; the other members may be missing or null.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ConnectionTraceUploadResponse {
    bool ok = false;
    /// How many traces the server stored.
    std::optional<qint64> stored;
    std::optional<QString> batchId;
    /// The server's word on delivery into the requested session.
    std::optional<QString> delivered;

    /// True exactly when `delivered` is "queued".
    bool deliveredToSession() const { return delivered && *delivered == QLatin1String("queued"); }

    static ConnectionTraceUploadResponse fromJson(const QJsonValue& json, const QString& path);
    /// Parses and decodes an answer body; throws JsonError.
    static ConnectionTraceUploadResponse fromBytes(const QByteArray& body);
    bool operator==(const ConnectionTraceUploadResponse&) const = default;
};

} // namespace tolvane
