#pragma once
// The store behind the CLI updates card, the update pills of the "CLIs" page
// and the automatic-update controls: the newest published version of every
// CLI, the rows and summary derived from a harness matrix handed in, fleet
// update runs (everything, one CLI where it is behind, one CLI on one
// machine) followed on the injected clock until they leave "running", and
// the daily automatic update setting of "/api/cli-settings".
//
// One signal per observed field, none for an equal write (a changed entry of
// the state maps and every new operation always signal). The operations are
// coroutines that hold the store by QPointer: a caller may start them on an
// owner that outlives the store's view (a run goes on when the page closes)
// and they end quietly when the store goes. Failures become owner-facing
// text through the sign-in list's reading; a cancelled request shows none.
// Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/cli/CliAutoUpdate.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/cliupdates/CLIUpdateRows.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <exception>
#include <functional>

namespace tolvane {

class Clock;

class CLIUpdatesStore : public QObject {
    Q_OBJECT
public:
    using CellUpdateState = tolvane::CellUpdateState;
    using UpdateRow = CLIUpdateRow;
    /// Awaited after a finished run (the embedding page reloads its matrix).
    using OnFinished = std::function<QCoro::Task<void>()>;
    static constexpr qint64 pollIntervalMs = 1000;

    CLIUpdatesStore(APIClient client, Clock* clock, QObject* parent = nullptr);
    ~CLIUpdatesStore() override;

    const QMap<QString, CLILatestEntry>& latestByCLI() const { return m_latestByCLI; }
    bool latestLoading() const { return m_latestLoading; }
    const std::optional<QString>& latestError() const { return m_latestError; }
    bool runningAll() const { return m_runningAll; }
    const std::optional<CLIUpdateOperation>& allOperation() const { return m_allOperation; }
    const std::optional<QString>& allError() const { return m_allError; }
    const QHash<CLISignInTarget, CellUpdateState>& cellStates() const { return m_cellStates; }
    const QHash<QString, CellUpdateState>& cliStates() const { return m_cliStates; }
    const CliAutoUpdate& autoUpdate() const { return m_autoUpdate; }
    const std::optional<CliAutoUpdate>& savedAutoUpdate() const { return m_savedAutoUpdate; }
    bool autoUpdateLoaded() const { return m_autoUpdateLoaded; }
    bool autoUpdateSaving() const { return m_autoUpdateSaving; }
    const std::optional<QString>& autoUpdateStatus() const { return m_autoUpdateStatus; }
    const std::optional<QString>& autoUpdateError() const { return m_autoUpdateError; }
    const APIClient& client() const { return m_client; }

    /// The owner-facing text of a failed request (the sign-in list's reading).
    static QString errorMessage(const std::exception_ptr& error);

    std::optional<QString> latestVersion(const QString& cli) const;
    bool isBehind(const QString& cli, const std::optional<QString>& installedVersion) const;
    QList<UpdateRow> updateRows(const std::optional<HarnessMatrix>& matrix) const;
    qsizetype behindCount(const std::optional<HarnessMatrix>& matrix) const { return updateRows(matrix).size(); }
    bool hasKnownLatestVersion(const std::optional<HarnessMatrix>& matrix) const;
    QString summaryLine(const std::optional<HarnessMatrix>& matrix) const;
    CellUpdateState state(const CLISignInTarget& target) const { return m_cellStates.value(target); }
    CellUpdateState stateForCLI(const QString& cli) const { return m_cliStates.value(cli); }

    /// GET "/api/home/harnesses/latest" into `latestByCLI` (kept on failure).
    QCoro::Task<void> loadLatest(CancellationToken token = CancellationToken::none());

    /// Everything, with "{}". Refused while `runningAll`.
    QCoro::Task<void> updateAll(qint64 pollMs, OnFinished onFinished, CancellationToken token = CancellationToken::none());
    /// One row's CLI on its machines. Refused while that CLI is updating.
    QCoro::Task<void> updateCLI(UpdateRow row, qint64 pollMs, OnFinished onFinished, CancellationToken token = CancellationToken::none());
    /// One CLI on one machine. Refused while that cell is updating.
    QCoro::Task<void> updateOne(CLISignInTarget target, qint64 pollMs, OnFinished onFinished,
                                CancellationToken token = CancellationToken::none());

    /// Reads "cliAutoUpdate" of the settings document (default off at 4).
    QCoro::Task<void> loadAutoUpdate(CancellationToken token = CancellationToken::none());
    /// The owner's edit; nothing is sent until `saveAutoUpdateIfChanged`.
    void setAutoUpdate(const CliAutoUpdate& value);
    /// After a successful load, when the edit differs from the saved value:
    /// PUTs exactly {"cliAutoUpdate":{…}} in a task of the store's own that
    /// replaces (cancels) the previous save.
    void saveAutoUpdateIfChanged();

Q_SIGNALS:
    void latestByCLIChanged();
    void latestLoadingChanged();
    void latestErrorChanged();
    void runningAllChanged();
    void allOperationChanged();
    void allErrorChanged();
    void cellStatesChanged();
    void cliStatesChanged();
    void autoUpdateChanged();
    void savedAutoUpdateChanged();
    void autoUpdateLoadedChanged();
    void autoUpdateSavingChanged();
    void autoUpdateStatusChanged();
    void autoUpdateErrorChanged();

private:
    friend struct CLIUpdatesStoreRuns;
    template <class T, class Signal> void assign(T& field, const T& value, Signal signal)
    {
        if (field == value) return;
        field = value;
        Q_EMIT(this->*signal)();
    }
    void setLatestLoading(bool v) { assign(m_latestLoading, v, &CLIUpdatesStore::latestLoadingChanged); }
    void setLatestError(const std::optional<QString>& v) { assign(m_latestError, v, &CLIUpdatesStore::latestErrorChanged); }
    void setRunningAll(bool v) { assign(m_runningAll, v, &CLIUpdatesStore::runningAllChanged); }
    void setAllError(const std::optional<QString>& v) { assign(m_allError, v, &CLIUpdatesStore::allErrorChanged); }
    void setAllOperation(const CLIUpdateOperation& op);
    void setCellState(const CLISignInTarget& target, const CellUpdateState& state);
    void setCLIState(const QString& cli, const CellUpdateState& state);
    void setSavedAutoUpdate(const std::optional<CliAutoUpdate>& v) { assign(m_savedAutoUpdate, v, &CLIUpdatesStore::savedAutoUpdateChanged); }
    void setAutoUpdateLoaded(bool v) { assign(m_autoUpdateLoaded, v, &CLIUpdatesStore::autoUpdateLoadedChanged); }
    void setAutoUpdateSaving(bool v) { assign(m_autoUpdateSaving, v, &CLIUpdatesStore::autoUpdateSavingChanged); }
    void setAutoUpdateStatus(const std::optional<QString>& v) { assign(m_autoUpdateStatus, v, &CLIUpdatesStore::autoUpdateStatusChanged); }
    void setAutoUpdateError(const std::optional<QString>& v) { assign(m_autoUpdateError, v, &CLIUpdatesStore::autoUpdateErrorChanged); }

    APIClient m_client;
    Clock* m_clock;
    QMap<QString, CLILatestEntry> m_latestByCLI;
    bool m_latestLoading = false;
    std::optional<QString> m_latestError;
    bool m_runningAll = false;
    std::optional<CLIUpdateOperation> m_allOperation;
    std::optional<QString> m_allError;
    QHash<CLISignInTarget, CellUpdateState> m_cellStates;
    QHash<QString, CellUpdateState> m_cliStates;
    CliAutoUpdate m_autoUpdate;
    std::optional<CliAutoUpdate> m_savedAutoUpdate;
    bool m_autoUpdateLoaded = false;
    bool m_autoUpdateSaving = false;
    std::optional<QString> m_autoUpdateStatus;
    std::optional<QString> m_autoUpdateError;
    std::optional<CancellationToken> m_saveAutoUpdateTask;
};

} // namespace tolvane
