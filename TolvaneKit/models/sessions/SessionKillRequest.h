#pragma once
// The body of POST "/api/home/kill": {"machine":…,"cli":…,"id":…}, in that
// order. The title of the access target is never sent.

#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace tolvane {

struct SessionAccessTarget;

struct SessionKillRequest {
    MachineID machine;
    CLIKind cli;
    QString id;

    static SessionKillRequest fromTarget(const SessionAccessTarget& target);

    /// All three keys required; a non-text machine gives the empty key.
    static SessionKillRequest fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    /// The exact request body bytes: {"machine":"server","cli":"codex","id":"a1"}.
    QByteArray toBody() const;
};

} // namespace tolvane
