#pragma once
// One end of a past hand-off as the server lists it for a session row.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionHandoffRowRef {
    /// Raw machine key; none means the home server.
    std::optional<QString> machine;
    QString cli;
    QString id;
    QString title;
    /// The moment of the hand-off as sent, never parsed.
    std::optional<QString> at;
    std::optional<QString> note;

    /// `machine` as an id, "server" when absent (an empty text stays empty).
    MachineID machineLocation() const;
    /// The registry's name of `machineLocation`, else its raw id.
    QString machineLabel() const;
    /// `cli` as a kind, known or not.
    CLIKind cliKind() const;

    /// "cli", "id", "title" required text; "machine", "at", "note" optional text.
    static SessionHandoffRowRef fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const SessionHandoffRowRef&) const = default;
};

size_t qHash(const SessionHandoffRowRef& ref, size_t seed = 0);

} // namespace tolvane
