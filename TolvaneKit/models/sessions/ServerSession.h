#pragma once
// One session of the home server's own session list, keyed by its `name`
// on the per-session routes.

#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace tolvane {

struct ServerSession {
    QString name;
    CLIKind cli;
    QString id;
    QString title;
    /// Whole seconds since 1970.
    qint64 created = 0;
    bool attached = false;
    qint64 windows = 0;

    /// Strict: all seven keys required with their types, whole numbers for
    /// "created" and "windows".
    static ServerSession fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    QDateTime createdDate() const;
    /// `title` is not empty and differs from `id`.
    bool isNamed() const;

    bool operator==(const ServerSession&) const = default;
};

size_t qHash(const ServerSession& session, size_t seed = 0);

} // namespace tolvane
