#pragma once
// The home server's evidence about one remote machine: whether it can really
// reach the service's listener there, and how fresh its session catalogue of
// the machine is. Read only, strictly (see each member).

#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct RemoteConnectionDiagnostic {
    /// One test request from the server to the machine's listener.
    struct Attempt {
        QString at;
        QString method;
        QString path;
        bool ok = false;
        qint64 ms = 0;
        std::optional<qint64> status;
        std::optional<QString> error;

        /// at "|" method "|" path "|" ms.
        QString id() const;
        /// "at", "method", "path", "ok", "ms" required; an unreadable
        /// "status" or "error" is absent.
        static Attempt fromJson(const QJsonValue& value, const QString& path);
    };

    struct Listener {
        /// The newest completed test; none since the server started.
        std::optional<Attempt> lastAttempt;
        /// Required; one unreadable attempt fails the whole entry.
        QList<Attempt> recentAttempts;
        /// "reachable" is the healthy value.
        QString state;

        bool isReachable() const { return state == QLatin1String("reachable"); }
        static Listener fromJson(const QJsonValue& value, const QString& path);
    };

    struct Catalog {
        std::optional<QString> observedAt;
        std::optional<qint64> ageMs;
        bool stale = false;
        QStringList reconciling;
        qint64 liveCount = 0;
        qint64 resumableCount = 0;

        /// "stale", "reconciling", "liveCount", "resumableCount" required; an
        /// unreadable "observedAt" or "ageMs" is absent.
        static Catalog fromJson(const QJsonValue& value, const QString& path);
    };

    MachineID machine;
    QString label;
    Listener listener;
    std::optional<Catalog> catalog;

    const MachineID& id() const { return machine; }

    /// "machine", "label", "listener" required; "catalog" optional, but a
    /// present one that does not read fails the entry.
    static RemoteConnectionDiagnostic fromJson(const QJsonValue& value, const QString& path);
};

} // namespace tolvane
