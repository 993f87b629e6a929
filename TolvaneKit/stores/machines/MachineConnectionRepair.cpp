/*
 * Keeps the repair state of machines, keyed by raw ID, and fills it from a connection check and a
 * repair. refresh gathers its findings in locals while it awaits one machine after another and
 * stores them together at the end, so a watcher never sees half a check. fixConnection runs the
 * repair and, on success, reloads the registry and then calls refresh. Failed repairs sit in a map
 * of their own that refresh leaves alone. After each await the object may be gone, so the QPointer
 * is tested before members are used again.
 */
#include "TolvaneKit/stores/machines/MachineConnectionRepair.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/machines/MachineDisplayStatus.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/cli/CLISignInMachineStatus.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/computer/ComputerHelperRepairService.h"
#include "TolvaneKit/networking/machines/ComputerSetupClient.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/clisignin/CLISignInRows.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"

#include <QtCore/QPointer>

namespace tolvane {

MachineConnectionRepair::MachineConnectionRepair(APIClient client, MachineRegistryStore* registry, ErrorOutbox* errors,
                                                 QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_registry(registry), m_errors(errors)
{
}

bool MachineConnectionRepair::isCandidate(const MachineRow& row)
{
    // The online flag is not tested here; refresh looks at it and marks an offline candidate as
    // needing a fix.
    return row.os == MachineOS::windows && row.state == QLatin1String("active") && !row.builtin && !row.local &&
           !row.isDisconnected();
}

std::optional<QString> MachineConnectionRepair::reason(const QString& machine) const
{
    if (m_failures.contains(machine)) return QStringLiteral("repair_failed");
    if (const auto it = m_reasons.constFind(machine); it != m_reasons.constEnd()) return *it;
    // Asked last, so a registry error shows even for a machine that no check has covered yet.
    if (m_registry && m_registry->errorText(MachineID(machine))) return QStringLiteral("registry_error");
    return std::nullopt;
}

void MachineConnectionRepair::report(const QString& kind, const QString& machine, const QString& description)
{
    Log::failure(kind + QStringLiteral(" failed for ") + machine + QStringLiteral(": ") + description);
    // Without an outbox the log line is all that remains. The task below captures the outbox
    // pointer and copies of the texts, not this object.
    if (!m_errors) return;
    ErrorOutbox* outbox = m_errors;
    const QString detail = machine + QStringLiteral(": ") + description;
    const QString build = AppLogBuild::current();
    OwnedTask::start(this, kind + QStringLiteral(" report"), [outbox, kind, build, detail](CancellationToken) {
        return outbox->report(kind, build, detail);
    });
}

QCoro::Task<void> MachineConnectionRepair::refresh()
{
    QPointer<MachineConnectionRepair> self(this);
    // Rows are copied before the first await, so the registry may change while the loop is
    // suspended. The online flag used below is therefore the one from the start of the run, while
    // registry errors are read afresh after each answer.
    QList<MachineRow> candidates;
    if (m_registry)
        for (const MachineRow& row : m_registry->rows())
            if (isCandidate(row)) candidates.append(row);
    QSet<QString> needs;
    QMap<QString, QString> reasons;
    QMap<QString, QString> messages;
    const APIClient client = m_client;
    for (const MachineRow& row : std::as_const(candidates)) {
        const QString id = row.id.rawValue;
        try {
            QCoro::Task<CLISignInMachineStatus> asked =
                client.get<CLISignInMachineStatus>(Endpoint::cliSignInStatus(id, std::nullopt));
            const CLISignInMachineStatus status = co_await std::move(asked);
            if (!self) co_return;
            // An offline row is marked even when the answer names no reason; it then gets no entry
            // in reasons from this line.
            if (row.online == false) needs.insert(id);
            if (m_registry && m_registry->errorText(row.id)) {
                needs.insert(id);
                reasons.insert(id, QStringLiteral("registry_error"));
            }
            // Runs after the registry test, so a listed status reason overwrites "registry_error".
            // Other status reasons are ignored.
            if (status.reason == QLatin1String("machine_offline") || status.reason == QLatin1String("owner_unreachable") ||
                status.reason == QLatin1String("listener_update_needed")) {
                needs.insert(id);
                reasons.insert(id, *status.reason);
            }
        } catch (...) {
            if (!self) co_return;
            const std::exception_ptr failure = std::current_exception();
            // A check that throws always marks the machine. If it was unreachable, a row with
            // online true gives "owner_unreachable" and one without a known flag gives
            // "machine_offline". Only the remaining failures get a message and a report.
            needs.insert(id);
            if (row.online == false) {
                reasons.insert(id, QStringLiteral("machine_offline"));
            } else if (CLISignInRows::unreachable(failure)) {
                reasons.insert(id, row.online == true ? QStringLiteral("owner_unreachable")
                                                      : QStringLiteral("machine_offline"));
            } else {
                const QString description = ComputerSetupClient::describe(failure);
                reasons.insert(id, QStringLiteral("health_error"));
                messages.insert(id, QStringLiteral("Could not check the connection: ") + description);
                report(QStringLiteral("machine_connection_status"), id, description);
            }
        }
    }
    if (!self) co_return;
    // Replaced as a whole, so a machine that is no longer a candidate loses its mark and reason.
    m_needs = needs;
    m_reasons = reasons;
    // Messages are merged instead: a healthy candidate loses its line, while a marked one without
    // new text keeps the old one, such as that of a failed repair.
    for (const MachineRow& row : std::as_const(candidates)) {
        const QString id = row.id.rawValue;
        if (!messages.contains(id) && !needs.contains(id)) m_messages.remove(id);
    }
    for (auto it = messages.cbegin(); it != messages.cend(); ++it) m_messages.insert(it.key(), it.value());
    Q_EMIT changed();
}

QCoro::Task<void> MachineConnectionRepair::fixConnection(QString machine)
{
    QPointer<MachineConnectionRepair> self(this);
    m_fixing.insert(machine);
    m_messages.insert(machine, QStringLiteral("Fixing…"));
    Q_EMIT changed();
    // Stays empty on success. A failure is carried out of the handler so that self is tested
    // before any state is written.
    std::optional<QString> description;
    try {
        QCoro::Task<void> fixing = ComputerHelperRepairService::fixConnection(machine, m_client);
        co_await std::move(fixing);
    } catch (...) {
        description = ComputerSetupClient::describe(std::current_exception());
    }
    if (!self) co_return;
    if (!description) {
        // m_reasons may still hold "repair_failed" from an earlier attempt; the refresh below
        // replaces that map.
        m_failures.remove(machine);
        if (m_registry) {
            QCoro::Task<void> reload = m_registry->refresh();
            co_await std::move(reload);
            if (!self) co_return;
        }
        QCoro::Task<void> check = refresh();
        co_await std::move(check);
        if (!self) co_return;
        // Must follow the check, because refresh removes the message of a healthy machine.
        m_messages.insert(machine, QStringLiteral("Connected again."));
        m_fixing.remove(machine);
        Q_EMIT changed();
        co_return;
    }
    const QString text = MachineDisplayStatus::repairFailureMessage(*description);
    // No check follows a failed repair, so the mark and reason are set by hand. The page gets the
    // reworded text, the report the raw description.
    m_failures.insert(machine, text);
    m_reasons.insert(machine, QStringLiteral("repair_failed"));
    m_needs.insert(machine);
    m_messages.insert(machine, QStringLiteral("Could not fix it: ") + text);
    report(QStringLiteral("machine_connection_repair"), machine, *description);
    m_fixing.remove(machine);
    Q_EMIT changed();
}

} // namespace tolvane
