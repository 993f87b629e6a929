#pragma once
// The one session that the owner has opened or is acting on: machine, CLI,
// the CLI's session id and the title to show. Its `id` is the session
// identity key; equality also covers the title, so "same session" is a
// comparison of ids, never of whole values.

#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace tolvane {

class FleetSearchSession;

struct SessionAccessTarget {
    MachineID machine;
    CLIKind cli;
    QString sessionID;
    QString title;

    /// A row's machine, CLI and session id with its display title.
    static SessionAccessTarget fromRow(const FleetSearchSession& row);

    /// All four keys required ("machine", "cli", "sessionID", "title"); a
    /// non-text machine gives the empty key; machine and CLI keys holding "|"
    /// are refused.
    static SessionAccessTarget fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// machine|cli|sessionID; the title takes no part.
    QString id() const;

    bool operator==(const SessionAccessTarget&) const = default;
};

size_t qHash(const SessionAccessTarget& target, size_t seed = 0);

} // namespace tolvane
