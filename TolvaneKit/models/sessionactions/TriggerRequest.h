#pragma once
// The body of "/api/home/trigger": start a new session, resume a saved one or
// adopt a running one, on one machine.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct TriggerRequest {
    enum class Action { new_, resume, adopt };
    enum class Surface { app, terminal };

    MachineID machine;
    Action action = Action::new_;
    CLIKind cli;
    std::optional<QString> id;
    std::optional<QString> dir;
    std::optional<Surface> surface;

    static QString toString(Action action);
    static QString toString(Surface surface);
    /// Exact raw values only.
    static std::optional<Action> actionFromString(const QString& raw);
    static std::optional<Surface> surfaceFromString(const QString& raw);

    /// "machine", "action" and "cli" required; "id", "dir" and "surface" may be
    /// missing or null; an action or surface outside the tables fails.
    static TriggerRequest fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    /// Compact bytes in field order; absent optionals are left out, never null.
    QByteArray toJsonBytes() const;

    bool operator==(const TriggerRequest&) const = default;
};

} // namespace tolvane
