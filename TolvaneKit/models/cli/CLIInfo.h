#pragma once
// One agent CLI of one machine, as "/api/home/clis?machine=" lists it.

#include "TolvaneKit/models/CLIKind.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

namespace tolvane {

struct CLIInfo {
    /// The CLI kind: the raw key exactly as the server sends it (one JSON
    /// string; unknown keys are kept).
    CLIKind key;
    QString name;
    bool available = false;
    bool resumable = false;
    /// A new session can start now; true unless the server says otherwise.
    bool launchable = true;

    QString id() const { return key.rawValue; }

    /// Strict: "key", "name", "available", "resumable" required; "launchable"
    /// absent or null gives true; a value of the wrong type fails.
    static CLIInfo fromJson(const QJsonValue& value, const QString& path);
    /// Every field, "launchable" always.
    QJsonObject toJson() const;

    /// Available and launchable, in list order.
    static QList<CLIInfo> startable(const QList<CLIInfo>& list);
    /// Available but not launchable yet, in list order.
    static QList<CLIInfo> launchWaiting(const QList<CLIInfo>& list);

    friend bool operator==(const CLIInfo&, const CLIInfo&) = default;
};

} // namespace tolvane
