// CLIUpdatesStore: its state, the latest-version load, the derivations and
// the automatic-update setting (the update runs are in CLIUpdatesStoreRuns.cpp).
#include "TolvaneKit/stores/cliupdates/CLIUpdatesStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/cli/CliSettingsBody.h"
#include "TolvaneKit/models/cli/CliSettingsResponse.h"
#include "TolvaneKit/networking/cli/CLIUpdateService.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/stores/clisignin/CLISignInRows.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

namespace tolvane {

namespace {

// An empty name is treated as unknown, so updateRows labels the machine with its key instead of a
// blank.
std::optional<QString> cliUpdatesMachineName(const QString& key)
{
    const std::optional<MachineRow> row = MachineRegistrySnapshot::row(MachineID(key));
    if (!row || row->name.isEmpty()) return std::nullopt;
    return row->name;
}

// A free coroutine with by-value parameters: they are copied into its frame, and the store is
// reached only through the QPointer, which turns null if the store is destroyed during the
// request.
QCoro::Task<void> cliUpdatesLoadLatest(QPointer<CLIUpdatesStore> self, APIClient client, CancellationToken token,
                                       std::function<void(CLIUpdatesStore&, std::optional<CLILatestVersionsResponse>, std::exception_ptr)> apply)
{
    std::optional<CLILatestVersionsResponse> answer;
    std::exception_ptr failure;
    try {
        auto get = CLIUpdateService(client).latestVersions(token);
        answer = co_await std::move(get);
    } catch (...) {
        // Held instead of rethrown, so that apply still runs after a failed request and can clear
        // the loading flag.
        failure = std::current_exception();
    }
    if (!self) co_return;
    // A cancelled load drops both its answer and its failure but still goes on to apply, which
    // then changes no version or error and only ends the loading state.
    if (token.isCancelled()) answer.reset(), failure = nullptr;
    apply(*self, std::move(answer), failure);
}

} // namespace

CLIUpdatesStore::CLIUpdatesStore(APIClient client, Clock* clock, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_clock(clock ? clock : Clock::system())
{
}

CLIUpdatesStore::~CLIUpdatesStore()
{
    // Stops a save still under way; its coroutine also checks its QPointer before touching the
    // store.
    if (m_saveAutoUpdateTask) m_saveAutoUpdateTask->cancel();
}

QString CLIUpdatesStore::errorMessage(const std::exception_ptr& error)
{
    return CLISignInRows::reason(error);
}

std::optional<QString> CLIUpdatesStore::latestVersion(const QString& cli) const
{
    return CLIUpdateRows::latestVersion(m_latestByCLI, cli);
}

bool CLIUpdatesStore::isBehind(const QString& cli, const std::optional<QString>& installedVersion) const
{
    return CLIUpdateRows::isBehind(m_latestByCLI, cli, installedVersion);
}

QList<CLIUpdatesStore::UpdateRow> CLIUpdatesStore::updateRows(const std::optional<HarnessMatrix>& matrix) const
{
    return CLIUpdateRows::updateRows(m_latestByCLI, matrix, cliUpdatesMachineName);
}

bool CLIUpdatesStore::hasKnownLatestVersion(const std::optional<HarnessMatrix>& matrix) const
{
    return CLIUpdateRows::hasKnownLatestVersion(m_latestByCLI, matrix);
}

QString CLIUpdatesStore::summaryLine(const std::optional<HarnessMatrix>& matrix) const
{
    return CLIUpdateRows::summaryLine(m_latestByCLI, matrix, m_latestLoading, m_latestError);
}

QCoro::Task<void> CLIUpdatesStore::loadLatest(CancellationToken token)
{
    // Set here, before the coroutine is created, so the store already reads as loading when the
    // caller gets the task. Each path of the callback below clears it while the store exists.
    setLatestLoading(true);
    return cliUpdatesLoadLatest(QPointer<CLIUpdatesStore>(this), m_client, std::move(token),
                                [](CLIUpdatesStore& store, std::optional<CLILatestVersionsResponse> answer, std::exception_ptr failure) {
                                    if (answer) {
                                        // Versions are replaced only by a successful answer. After
                                        // a failure the earlier ones stay, so rows and summary
                                        // keep working from them.
                                        store.assign(store.m_latestByCLI, answer->clis, &CLIUpdatesStore::latestByCLIChanged);
                                        store.setLatestError(std::nullopt);
                                    } else if (failure && !CLISignInRows::isCancellation(failure)) {
                                        store.setLatestError(errorMessage(failure));
                                    }
                                    store.setLatestLoading(false);
                                });
}

// Signals on every call, even for an equal operation, unlike the two state setters below, which
// stay silent when nothing changed.
void CLIUpdatesStore::setAllOperation(const CLIUpdateOperation& op)
{
    m_allOperation = op;
    Q_EMIT allOperationChanged();
}

void CLIUpdatesStore::setCellState(const CLISignInTarget& target, const CellUpdateState& state)
{
    const auto it = m_cellStates.constFind(target);
    // A target with no entry yet is stored and signalled whatever its state; only an equal stored
    // state is skipped.
    if (it != m_cellStates.constEnd() && *it == state) return;
    m_cellStates.insert(target, state);
    Q_EMIT cellStatesChanged();
}

void CLIUpdatesStore::setCLIState(const QString& cli, const CellUpdateState& state)
{
    const auto it = m_cliStates.constFind(cli);
    if (it != m_cliStates.constEnd() && *it == state) return;
    m_cliStates.insert(cli, state);
    Q_EMIT cliStatesChanged();
}

namespace {

// Built like cliUpdatesLoadLatest, with by-value parameters and a QPointer, so the store may be
// destroyed while the request runs.
QCoro::Task<void> cliUpdatesLoadAutoUpdate(QPointer<CLIUpdatesStore> self, APIClient client, CancellationToken token,
                                           std::function<void(CLIUpdatesStore&, std::optional<CliAutoUpdate>, std::exception_ptr)> apply)
{
    std::optional<CliAutoUpdate> value;
    std::exception_ptr failure;
    try {
        auto get = LaunchService(client).cliSettingsFull(token);
        const CliSettingsResponse answer = co_await std::move(get);
        // An answer without the setting yields the default, so any successful answer counts as
        // loaded.
        value = answer.cliAutoUpdate.value_or(CliAutoUpdate::defaultValue());
    } catch (...) {
        failure = std::current_exception();
    }
    // Cancellation can end here without calling apply, because loadAutoUpdate raises no loading
    // flag that would need clearing.
    if (!self || token.isCancelled()) co_return;
    apply(*self, value, failure);
}

} // namespace

QCoro::Task<void> CLIUpdatesStore::loadAutoUpdate(CancellationToken token)
{
    return cliUpdatesLoadAutoUpdate(QPointer<CLIUpdatesStore>(this), m_client, std::move(token),
                                    [](CLIUpdatesStore& store, std::optional<CliAutoUpdate> value, std::exception_ptr failure) {
                                        if (value) {
                                            // The edited and the saved value are set alike, so
                                            // saveAutoUpdateIfChanged finds nothing to send until
                                            // the value is edited.
                                            store.setAutoUpdate(*value);
                                            store.setSavedAutoUpdate(*value);
                                            store.setAutoUpdateLoaded(true);
                                            store.setAutoUpdateError(std::nullopt);
                                        } else if (failure && !CLISignInRows::isCancellation(failure)) {
                                            store.setAutoUpdateError(errorMessage(failure));
                                        }
                                    });
}

void CLIUpdatesStore::setAutoUpdate(const CliAutoUpdate& value)
{
    assign(m_autoUpdate, value, &CLIUpdatesStore::autoUpdateChanged);
}

void CLIUpdatesStore::saveAutoUpdateIfChanged()
{
    // Before a successful load the value here did not come from the server, and sending it could
    // overwrite the real setting.
    if (!m_autoUpdateLoaded) return;
    // With no saved value to compare against, the setting counts as changed and is sent.
    if (m_savedAutoUpdate && *m_savedAutoUpdate == m_autoUpdate) return;
    // A copy of what is being sent, since the value can be edited during the request. If A is sent
    // and the owner switches to B, the saved value becomes A, B still differs, and the next call
    // sends B.
    const CliAutoUpdate taken = m_autoUpdate;
    setAutoUpdateSaving(true);
    setAutoUpdateStatus(std::nullopt);
    setAutoUpdateError(std::nullopt);
    // The earlier save is cancelled before its handle is replaced; its coroutine then leaves at
    // the token check after the request and does not write its outcome over the new save's flags.
    if (m_saveAutoUpdateTask) m_saveAutoUpdateTask->cancel();
    QPointer<CLIUpdatesStore> self(this);
    const APIClient client = m_client;
    m_saveAutoUpdateTask = OwnedTask::start(this, QStringLiteral("cli auto-update save"), [self, client, taken](CancellationToken token) -> QCoro::Task<void> {
        // The lambda holds a QPointer and copies of the client and value, so the request itself
        // needs nothing from the store.
        if (!self) co_return;
        CliSettingsBody body;
        body.cliAutoUpdate = taken;
        std::exception_ptr failure;
        try {
            auto put = LaunchService(client).saveCliSettings(body, token);
            co_await std::move(put);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || token.isCancelled()) co_return; // the save that replaced this one owns the state
        if (!failure) {
            // Records the value that was sent, not the current one, which may have been edited
            // since.
            self->setSavedAutoUpdate(taken);
            self->setAutoUpdateStatus(QStringLiteral("Saved."));
            self->setAutoUpdateError(std::nullopt);
            self->setAutoUpdateSaving(false);
        } else if (!CLISignInRows::isCancellation(failure)) {
            // The saved value is left as it was, so the setting still counts as changed and a
            // later call sends it again.
            self->setAutoUpdateError(errorMessage(failure));
            self->setAutoUpdateStatus(std::nullopt);
            self->setAutoUpdateSaving(false);
        }
    });
}

} // namespace tolvane
