#pragma once
// One hand-off request kept on disk until it is known to be over: its request
// id and the CLI kind it goes to.

#include "TolvaneKit/models/CLIKind.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace tolvane {

struct SessionHandoffOperation {
    QString requestID;
    CLIKind target;

    /// "requestID" and "target" required text.
    static SessionHandoffOperation fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const SessionHandoffOperation&) const = default;
};

} // namespace tolvane
