#pragma once
// Which agent CLIs are installed and available on each machine, for the
// session list's CLI filter. A refresh takes the registry's ready machine
// rows, forgets machines that are no longer asked (not the home server and
// not polled for sessions, or disconnected), and asks each remaining machine
// once, without waiting; an answer replaces that machine's list. Pending
// answers and failures keep the old list (a failure is logged as "filter CLI
// list for <machine> failed: <reason>"). Observers hear only of real changes.
// It never polls by itself. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/machines/MachineRow.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

class APIClient;

class MacFilterCLIs : public QObject {
    Q_OBJECT
public:
    /// The body of one machine's CLI list; throws on failure.
    using Fetch = std::function<QCoro::Task<QByteArray>(MachineID machine, CancellationToken token)>;
    /// `fetch` is made once per refresh (a client built at each use).
    using FetchFactory = std::function<Fetch()>;

    explicit MacFilterCLIs(FetchFactory fetch, QObject* parent = nullptr);
    /// Reads "/api/home/clis?machine=" through a client from `client` at each refresh.
    static FetchFactory clientFetch(std::function<APIClient()> client);

    /// Every machine's list joined, machine after machine (duplicates kept).
    QList<CLIKind> clis() const;
    const QHash<MachineID, QList<CLIKind>>& byMachine() const { return m_byMachine; }

    /// The ids asked for `rows`: the home server, and machines polled for
    /// sessions that are not disconnected, in row order.
    static QList<MachineID> eligible(const QList<MachineRow>& rows);
    /// Prunes and starts one request per eligible machine; returns at once.
    void refresh(const QList<MachineRow>& rows);

Q_SIGNALS:
    void clisChanged();

private:
    QCoro::Task<void> ask(Fetch fetch, MachineID machine, CancellationToken token);

    FetchFactory m_fetch;
    QHash<MachineID, QList<CLIKind>> m_byMachine;
};

} // namespace tolvane
