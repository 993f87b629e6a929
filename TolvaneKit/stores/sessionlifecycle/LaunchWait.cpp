/*
 * Keeps, per machine, the set of CLI kinds that cannot be launched yet, and answers queries from
 * that set without a request. A refresh awaits the machine's CLI list and hands it to the
 * recording step, which replaces the machine's whole set. Until a machine has been recorded,
 * nothing counts as waiting on it.
 */
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"
#include "TolvaneKit/networking/Endpoint.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/cli/CLIsResponse.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QPointer>

namespace tolvane {

LaunchWait::LaunchWait(QObject* parent)
    : QObject(parent)
{
}

LaunchWait& LaunchWait::shared()
{
    // Allocated and not deleted, so no destructor runs during process exit, when other static
    // objects may already be gone.
    static LaunchWait* instance = new LaunchWait();
    return *instance;
}

QString LaunchWait::text()
{
    return QStringLiteral("Launch on Windows waits for a terminal-service update");
}

void LaunchWait::record(const QList<CLIInfo>& clis, const MachineID& machine)
{
    QSet<CLIKind> set;
    for (const CLIInfo& info : CLIInfo::launchWaiting(clis)) set.insert(info.key);
    const auto found = m_waiting.constFind(machine);
    // The check for an existing entry matters for a first, empty set: it is stored and signalled
    // once, and the same set again is ignored.
    if (found != m_waiting.cend() && *found == set) return;
    m_waiting.insert(machine, set);
    Q_EMIT waitingChanged();
}

bool LaunchWait::waits(const CLIKind& cli, const std::optional<MachineID>& machine) const
{
    if (!machine) return false;
    const auto found = m_waiting.constFind(*machine);
    return found != m_waiting.cend() && found->contains(cli);
}

QList<CLIKind> LaunchWait::handoffWaiting(const std::optional<MachineID>& machine, const CLIKind& source) const
{
    if (!machine) return {};
    QList<CLIKind> result;
    for (const CLIKind& kind : CLIKind::handoffTargets()) {
        if (kind != source && waits(kind, machine)) result.append(kind);
    }
    return result;
}

QCoro::Task<void> LaunchWait::refresh(MachineID machine, APIClient client, CancellationToken token)
{
    // The object may be destroyed while the answer is awaited, so the guarded pointer is tested
    // before recording.
    QPointer<LaunchWait> self(this);
    try {
        if (MachineRegistrySnapshot::isDisconnected(machine)) co_return;
        const Endpoint endpoint = Endpoint::homeCLIs(machine); // read by the client after the request
        QCoro::Task<CLIsResponse> read = client.get<CLIsResponse>(endpoint, token);
        const CLIsResponse answer = co_await std::move(read);
        if (!self || answer.pending) co_return;
        self->record(answer.clis, machine);
    } catch (const std::exception& e) {
        Log::failure(QStringLiteral("launch-wait /clis read failed for %1: %2")
                         .arg(machine.rawValue, APIError::from(e).errorDescription()));
    }
}

} // namespace tolvane
