#pragma once
// One machine's connection state as the home server reports it after a
// connect or disconnect. Read only.

#include <QtCore/QJsonValue>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct MachineConnectionState {
    /// The machine's raw key.
    QString key;
    /// True when the server no longer checks the machine.
    bool disconnected = false;
    /// When it was disconnected, the server's text unparsed.
    std::optional<QString> disconnectedAt;

    /// "key" and "disconnected" required; "disconnectedAt" may be missing or null.
    static MachineConnectionState fromJson(const QJsonValue& value, const QString& path);

    friend bool operator==(const MachineConnectionState&, const MachineConnectionState&) = default;
};

} // namespace tolvane

Q_DECLARE_METATYPE(tolvane::MachineConnectionState)
