#pragma once
// The body and answer of POST "/api/home/sessions/touch": the owner has just
// used this session.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionTouchRequest {
    MachineID machine;
    CLIKind cli;
    QString id;

    /// All three keys required in both directions.
    static SessionTouchRequest fromJson(const QJsonValue& value, const QString& path);
    QByteArray toJsonBytes() const;

    bool operator==(const SessionTouchRequest&) const = default;
};

struct SessionTouchResponse {
    bool ok = false;
    std::optional<QString> lastUsedAt;

    /// "ok" required.
    static SessionTouchResponse fromJson(const QJsonValue& value, const QString& path);
};

} // namespace tolvane
