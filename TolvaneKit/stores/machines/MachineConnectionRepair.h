#pragma once
// The connection check and "Fix connection" repair of the "Machine icons &
// names" page. The check asks, one machine at a time, the helper status of
// every active, connected, non-local Windows machine of the registry and
// marks the ones that need a fix, with a reason code ("machine_offline",
// "owner_unreachable", "listener_update_needed", "registry_error",
// "health_error"); the repair asks the server to repair or update a helper,
// then checks again. A failed repair keeps "repair_failed" and its text until
// a repair succeeds. Each run writes its results when it ends, so the run
// that ends last decides.
//
// Reports ("machine_connection_status", "machine_connection_repair") go
// through the error outbox. Main thread only; the state lives as long as the
// page that owns it.

#include "TolvaneKit/models/machines/MachineRow.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class ErrorOutbox;
class MachineRegistryStore;

class MachineConnectionRepair : public QObject {
    Q_OBJECT
public:
    MachineConnectionRepair(APIClient client, MachineRegistryStore* registry, ErrorOutbox* errors,
                            QObject* parent = nullptr);

    const QSet<QString>& machinesNeedingFix() const { return m_needs; }
    const QMap<QString, QString>& connectionFixReasons() const { return m_reasons; }
    const QMap<QString, QString>& repairFailureReasons() const { return m_failures; }
    const QSet<QString>& fixingMachines() const { return m_fixing; }
    const QMap<QString, QString>& connectionMessages() const { return m_messages; }

    /// The repair reason of a machine: "repair_failed" after a failed repair,
    /// else the last check's reason, else "registry_error" when the registry
    /// has an error for it.
    std::optional<QString> reason(const QString& machine) const;
    /// Whether a row is checked at all.
    static bool isCandidate(const MachineRow& row);

    /// The connection check; never throws.
    QCoro::Task<void> refresh();
    /// The repair of one machine; never throws.
    QCoro::Task<void> fixConnection(QString machine);

Q_SIGNALS:
    void changed();

private:
    void report(const QString& kind, const QString& machine, const QString& description);

    APIClient m_client;
    MachineRegistryStore* m_registry;
    ErrorOutbox* m_errors;
    QSet<QString> m_needs;
    QMap<QString, QString> m_reasons;
    QMap<QString, QString> m_failures;
    QSet<QString> m_fixing;
    QMap<QString, QString> m_messages;
};

} // namespace tolvane
