#pragma once
// The answer of the harness install route: which CLI was sent to which
// machine, the server's id of the install and the command it ran.
// Decoded strictly ("machine", "cli", "id" required text).

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct HarnessInstallResult {
    QString machine;
    QString cli;
    QString id;
    std::optional<QString> command;

    static HarnessInstallResult fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace tolvane
