#pragma once
// The workers of one parent session ("/api/home/sessions/workers") and the
// change of a session's type ("/api/home/sessions/type").

#include "TolvaneKit/models/organizer/ParentSessionReference.h"
#include "TolvaneKit/models/organizer/SessionType.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionWorker {
    QString machine;
    QString cli;
    QString id;
    SessionType type = SessionType::worker;
    std::optional<ParentSessionReference> parent;

    /// "machine", "cli", "id", "type" required ("type" one of the three
    /// texts); "parent" optional and strict. Machine and CLI keys holding "|"
    /// fail.
    static SessionWorker fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// machine + "|" + cli + "|" + id.
    QString identity() const;

    bool operator==(const SessionWorker&) const = default;
};

size_t qHash(const SessionWorker& worker, size_t seed = 0);

struct SessionWorkersResponse {
    bool ok = false;
    ParentSessionReference parent;
    QList<SessionWorker> workers;
    std::optional<QString> error;

    /// "ok", "parent", "workers" required; one bad worker fails the answer.
    static SessionWorkersResponse fromJson(const QJsonValue& value, const QString& path);

    /// "The worker list did not match its requested parent."
    static QString parentMismatchMessage();
    /// Whether the answer's parent is the session asked about (a parent
    /// without machine names the home server).
    bool isFor(const QString& machine, const QString& cli, const QString& id) const;
};

struct ChangeSessionTypeRequest {
    QString machine;
    QString cli;
    QString id;
    SessionType type = SessionType::main;

    /// All four keys; the type as its text.
    QJsonObject toJson() const;
    QByteArray toBytes() const;
};

struct ChangeSessionTypeResponse {
    bool ok = false;
    std::optional<QString> error;

    /// "ok" required, "error" optional.
    static ChangeSessionTypeResponse fromJson(const QJsonValue& value, const QString& path);

    /// "The session type was not changed."
    static QString fallbackFailureMessage();
    /// The server's reason, or the fallback text.
    QString failureMessage() const;
};

} // namespace tolvane
