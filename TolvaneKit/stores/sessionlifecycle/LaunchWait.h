#pragma once
// The process-wide record of CLIs that are installed but cannot be launched
// yet on a machine (an available entry with "launchable": false in the
// machine's CLI list), with the one text that explains them. Main thread.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/cli/CLIInfo.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class LaunchWait : public QObject {
    Q_OBJECT
public:
    explicit LaunchWait(QObject* parent = nullptr);

    /// The process-wide record, made on first use.
    static LaunchWait& shared();
    /// "Launch on Windows waits for a terminal-service update"
    static QString text();

    const QHash<MachineID, QSet<CLIKind>>& waiting() const { return m_waiting; }

    /// Records which of `clis` wait on `machine`; observers hear only of a change.
    void record(const QList<CLIInfo>& clis, const MachineID& machine);
    bool waits(const CLIKind& cli, const std::optional<MachineID>& machine) const;
    /// The hand-off targets, in catalogue order, other than `source`, that
    /// wait on `machine`.
    QList<CLIKind> handoffWaiting(const std::optional<MachineID>& machine, const CLIKind& source) const;

    /// Reads the machine's CLI list and records it. A disconnected machine is
    /// not asked; a pending list changes nothing; a failure is logged and
    /// changes nothing. Never throws.
    QCoro::Task<void> refresh(MachineID machine, APIClient client, CancellationToken token = CancellationToken::none());

Q_SIGNALS:
    void waitingChanged();

private:
    QHash<MachineID, QSet<CLIKind>> m_waiting;
};

} // namespace tolvane
