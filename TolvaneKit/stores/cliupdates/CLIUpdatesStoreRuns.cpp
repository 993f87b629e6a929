// CLIUpdatesStore: the three fleet update runs, each started once and then
// followed every poll interval while its operation is "running".
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/cli/CLIUpdateService.h"
#include "TolvaneKit/stores/clisignin/CLISignInRows.h"
#include "TolvaneKit/stores/cliupdates/CLIUpdatesStore.h"

namespace tolvane {

// Each coroutine here can outlive the store, which may be destroyed during a co_await. So `self`
// is tested again after a suspension before the store is touched, and the service and clock are
// copied out beforehand so that `follow` can use them without it.
struct CLIUpdatesStoreRuns {
    using Each = std::function<void(const CLIUpdateOperation&)>;

    /// Sleeps and reads until the operation leaves "running", the task is
    /// cancelled or the store is gone; request failures are thrown.
    static QCoro::Task<CLIUpdateOperation> follow(QPointer<CLIUpdatesStore> self, CLIUpdateService service, Clock* clock,
                                                  CLIUpdateOperation operation, qint64 pollMs, CancellationToken token, Each each)
    {
        // An operation that is already over when the run starts skips the loop: no sleep, no
        // status request and no call of `each`.
        while (operation.isRunning() && !token.isCancelled()) {
            bool woken = false;
            try {
                auto sleeping = clock->sleepFor(pollMs, token);
                co_await std::move(sleeping);
            } catch (const CancelledError&) {
                woken = true; // a sleep ended by cancellation is no error
            }
            // Leaving here returns the last operation read, which may still say "running". A
            // normal return is therefore no proof that the run finished, and `targeted` tests the
            // token again before it trusts the result.
            if (woken || token.isCancelled() || !self) break;
            auto reading = service.status(operation.id, token);
            operation = co_await std::move(reading);
            if (!self) break;
            // `targeted` passes an empty function, and calling an empty std::function throws,
            // hence the test.
            if (each) each(operation);
        }
        co_return operation;
    }

    static bool cancelledBy(const CancellationToken& token, const std::exception_ptr& failure)
    {
        // The token is asked first because a cancelled request may surface as some other exception
        // type; with the token cancelled, whatever was thrown counts as cancellation.
        return token.isCancelled() || CLISignInRows::isCancellation(failure);
    }

    static QCoro::Task<void> all(QPointer<CLIUpdatesStore> self, qint64 pollMs, CLIUpdatesStore::OnFinished onFinished,
                                 CancellationToken token)
    {
        // The flag is tested and set with no co_await in between, so on the main thread two calls
        // cannot both get past this line.
        if (!self || self->m_runningAll) co_return;
        self->setRunningAll(true);
        self->setAllError(std::nullopt);
        const CLIUpdateService service(self->m_client);
        Clock* clock = self->m_clock;
        std::exception_ptr failure;
        try {
            auto starting = service.start(token);
            const CLIUpdateOperation started = co_await std::move(starting);
            if (!self) co_return;
            // Published before following, because `follow` reports only what it reads after a
            // sleep; an operation that ends at once would otherwise never reach the observers.
            self->setAllOperation(started);
            auto following = follow(self, service, clock, started, pollMs, token, [self](const CLIUpdateOperation& op) {
                if (self) self->setAllOperation(op);
            });
            co_await std::move(following);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        // Cleared on success and failure alike, and before the reload below, so a new run is
        // accepted while the latest versions are still loading.
        self->setRunningAll(false);
        if (failure) {
            // After a cancellation allError stays empty, as it was cleared at the start;
            // allOperation keeps the last operation read in either case.
            if (!cancelledBy(token, failure)) self->setAllError(CLIUpdatesStore::errorMessage(failure));
            co_return;
        }
        auto reload = self->loadLatest(token);
        co_await std::move(reload);
        if (self && onFinished) {
            auto finished = onFinished();
            co_await std::move(finished);
        }
    }

    /// One CLI on the row's machines, or one CLI on one machine: `write`
    /// sets the state this run owns, `read` turns the final operation into it.
    static QCoro::Task<void> targeted(QPointer<CLIUpdatesStore> self, QStringList machines, QString cli, qint64 pollMs,
                                      CLIUpdatesStore::OnFinished onFinished, CancellationToken token,
                                      std::function<void(CLIUpdatesStore&, const CellUpdateState&)> write,
                                      std::function<CellUpdateState(CLIUpdatesStore&, const CLIUpdateOperation&)> read)
    {
        if (!self) co_return;
        // This state is the lock that `updateCLI` and `updateOne` test, so it is written before
        // the first suspension. The later exits with a living store must replace it, or the target
        // would stay refused.
        write(*self, CellUpdateState::updating());
        const CLIUpdateService service(self->m_client);
        Clock* clock = self->m_clock;
        std::exception_ptr failure;
        std::optional<CLIUpdateOperation> finished;
        try {
            auto starting = service.start(machines, QStringList{cli}, false, token);
            const CLIUpdateOperation started = co_await std::move(starting);
            if (!self) co_return;
            auto following = follow(self, service, clock, started, pollMs, token, {});
            finished = co_await std::move(following);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (failure) {
            write(*self, cancelledBy(token, failure) ? CellUpdateState::idle() : CellUpdateState::failed(CLIUpdatesStore::errorMessage(failure)));
            co_return;
        }
        // `follow` ends a cancelled sleep without throwing, so a cancelled run can arrive here
        // with an operation still "running"; it must not be read as a result.
        if (token.isCancelled()) {
            write(*self, CellUpdateState::idle());
            co_return;
        }
        // `finished` is set here, since every path that leaves it empty has returned above. The
        // result is worked out before the reload, so `updateOne` judges it by the latest version
        // known until now.
        write(*self, read(*self, *finished));
        auto reload = self->loadLatest(token);
        co_await std::move(reload);
        if (self && onFinished) {
            auto done = onFinished();
            co_await std::move(done);
        }
    }
};

QCoro::Task<void> CLIUpdatesStore::updateAll(qint64 pollMs, OnFinished onFinished, CancellationToken token)
{
    return CLIUpdatesStoreRuns::all(QPointer<CLIUpdatesStore>(this), pollMs, std::move(onFinished), std::move(token));
}

QCoro::Task<void> CLIUpdatesStore::updateCLI(UpdateRow row, qint64 pollMs, OnFinished onFinished, CancellationToken token)
{
    // A refused call still gets a task to await, one that ends at once. Only the state of the
    // whole CLI is looked at here; single cells keep their states in a separate map and do not
    // block this run.
    if (stateForCLI(row.cli).isUpdating()) return []() -> QCoro::Task<void> { co_return; }();
    const QString cli = row.cli;
    const QString fallback = row.latestVersion;
    return CLIUpdatesStoreRuns::targeted(
        QPointer<CLIUpdatesStore>(this), row.machines, row.cli, pollMs, std::move(onFinished), std::move(token),
        [cli](CLIUpdatesStore& store, const CellUpdateState& state) { store.setCLIState(cli, state); },
        [cli, fallback](CLIUpdatesStore&, const CLIUpdateOperation& op) { return CLIUpdateRows::cliResult(op, cli, fallback); });
}

QCoro::Task<void> CLIUpdatesStore::updateOne(CLISignInTarget target, qint64 pollMs, OnFinished onFinished, CancellationToken token)
{
    // The key is the pair of machine and CLI, so the same CLI may be updating on machine A while a
    // run for machine B is accepted.
    if (state(target).isUpdating()) return []() -> QCoro::Task<void> { co_return; }();
    return CLIUpdatesStoreRuns::targeted(
        QPointer<CLIUpdatesStore>(this), QStringList{target.machine}, target.cli, pollMs, std::move(onFinished), std::move(token),
        [target](CLIUpdatesStore& store, const CellUpdateState& state) { store.setCellState(target, state); },
        [target](CLIUpdatesStore& store, const CLIUpdateOperation& op) {
            return CLIUpdateRows::cellResult(op, target, store.latestVersion(target.cli));
        });
}

} // namespace tolvane
