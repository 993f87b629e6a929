/*
 * Keeps the page's sign-in state current by running numbered loads. A load joins the run in flight
 * or starts one, fetches on the event loop, computes the outcome on a worker thread, and comes
 * back to `apply`, which compares each field before storing and announcing it. The run object
 * carries the end of a load to its joiners: its flags are set first and its `finished` signal
 * comes last. `checkAgain` and `followRefresh` are both built on that same load.
 */
#include "TolvaneKit/stores/clisignin/CLISignInListStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace tolvane {

CLISignInListStore::CLISignInListStore(Services services, std::optional<CLISignInTarget> open, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_open(std::move(open))
{
    // These three are borrowed pointers and must outlive the store. The cards made below receive
    // references to two of them.
    Q_ASSERT(m_services.prefetch && m_services.errors && m_services.clock);
    if (!m_services.machines) m_services.machines = [] { return MachineRegistrySnapshot::current(); };
    if (!m_services.registryLoaded) m_services.registryLoaded = [] { return MachineRegistrySnapshot::loaded(); };
    const std::optional<SettingsStatusCopy> copy = m_services.prefetch->saved();
    if (!copy) return;
    const std::shared_ptr<const MachineDirectory> directory = m_services.machines();
    const CLISignInOutcome outcome = CLISignInAnswerRules::outcome(CLISignInAnswers::fromCopy(*copy), *directory);
    // The seed is written straight to the members with no signals, since nothing can be connected
    // during construction. Rows that were checking in the copy are stamped from now on.
    m_machines = stampChecking(outcome.machines, m_services.clock->now());
    m_matrix = outcome.matrix;
    // A copy without a usable matrix time falls back to the moment it was saved.
    m_checkedAt = outcome.checkedAt ? outcome.checkedAt : std::optional<QDateTime>(copy->savedAt);
}

CLISignInListStore::~CLISignInListStore()
{
    const QCoreApplication* app = QCoreApplication::instance();
    CLISignInTeardownTrace::record(QStringLiteral("CLISignInListStore"), !app || QThread::currentThread() == app->thread());
}

void CLISignInListStore::setOpen(std::optional<CLISignInTarget> open)
{
    if (open == m_open) return;
    m_open = std::move(open);
    Q_EMIT openChanged();
}

void CLISignInListStore::setLoading(bool loading)
{
    if (loading == m_loading) return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

CLISignInStore* CLISignInListStore::card(const CLISignInTarget& target)
{
    if (CLISignInStore* store = m_cards.value(target)) return store;
    // The store is the card's parent, so the returned pointer stays valid as long as the store
    // does and callers must not delete it.
    auto* store = new CLISignInStore(m_services.client, target, *m_services.errors, *m_services.clock, {}, this);
    m_cards.insert(target, store);
    return store;
}

QCoro::Task<void> CLISignInListStore::load(CancellationToken token)
{
    auto loading = load(std::nullopt, false, false, token);
    co_await std::move(loading);
}

QCoro::Task<void> CLISignInListStore::load(std::optional<int> refusingJoining, bool refresh, bool silent, CancellationToken token)
{
    QPointer<CLISignInListStore> self(this);
    // Joining: wait for the run in flight unless it is the refused one.
    while (m_inFlight && (!refusingJoining || *refusingJoining != m_inFlight->number)) {
        // A joiner that is not silent shows loading even when the run was started silently; the
        // run clears it at its end.
        if (!silent) setLoading(true);
        // Holds the run alive during the wait, because the starter resets `m_inFlight` before it
        // emits `finished`.
        const std::shared_ptr<CLISignInListRun> run = m_inFlight;
        // A run already done may have emitted its signal, and waiting for it then would not end.
        if (!run->done) {
            auto waiting = qCoro(run.get(), &CLISignInListRun::finished);
            co_await std::move(waiting);
        }
        if (!self) co_return;
        if (!run->cancelled) co_return;
        // The run was cancelled by its starter: join a newer one, or start our own.
        if (!m_inFlight || m_inFlight->number == run->number) {
            if (m_inFlight && m_inFlight->number == run->number) m_inFlight.reset();
            break;
        }
    }

    if (!silent) setLoading(true);
    const int number = ++m_runsStarted;
    // Taken before the requests start, so the cache can tell at recording time whether these
    // answers belong to an older generation.
    const int generation = m_services.prefetch->generation();
    auto run = std::make_shared<CLISignInListRun>(number);
    m_inFlight = run;
    m_inFlightNumber = number;

    // One registry snapshot serves both the plan and the outcome, so a registry change during the
    // requests cannot mix two states.
    const std::shared_ptr<const MachineDirectory> directory = m_services.machines();
    auto fetching = CLISignInAnswerRules::fetchAnswers(m_services.client, CLISignInAnswerRules::plan(*directory), refresh, token);
    CLISignInAnswers answers = co_await std::move(fetching);
    // The lambda captures copies and not `this`: it runs on another thread, and the store may be
    // destroyed meanwhile.
    QFuture<CLISignInOutcome> computing =
        QtConcurrent::run([answers, directory] { return CLISignInAnswerRules::outcome(answers, *directory); });
    CLISignInOutcome outcome = co_await std::move(computing);
    if (!self) co_return;

    run->done = true;
    run->cancelled = token.isCancelled();
    ++m_runsDone;
    Q_EMIT runsDoneChanged();
    // If a load refusing run 3 starts run 4, run 3 ends with `m_runsStarted` at 4. It then applies
    // nothing and leaves loading on for run 4. The comparison follows the signal above, so a run
    // started by one of its slots counts too.
    const bool newest = m_runsStarted == number;
    if (newest) {
        if (m_inFlight == run) m_inFlight.reset();
        if (!m_inFlight) setLoading(false);
        if (!token.isCancelled()) apply(outcome, generation);
    }
    // Emitted last, so joiners resume with the outcome already applied.
    Q_EMIT run->finished();
}

QCoro::Task<void> CLISignInListStore::checkAgain(CancellationToken token)
{
    QPointer<CLISignInListStore> self(this);
    const std::shared_ptr<CLISignInListRun> run = m_inFlight;
    // Refusing one number, not all runs, lets callers share the new run. If two calls wait on run
    // 7, both refuse 7; the first starts 8 and the second joins it.
    const int refused = run ? run->number : m_inFlightNumber;
    if (run && !run->done) {
        auto waiting = qCoro(run.get(), &CLISignInListRun::finished);
        co_await std::move(waiting);
    }
    if (!self) co_return;
    auto loading = load(refused, true, false, token);
    co_await std::move(loading);
}

QCoro::Task<void> CLISignInListStore::reloadAfterChange(CancellationToken token)
{
    auto checking = checkAgain(token);
    co_await std::move(checking);
}

QCoro::Task<void> CLISignInListStore::followRefresh(CancellationToken token)
{
    QPointer<CLISignInListStore> self(this);
    Clock* clock = m_services.clock;
    int loads = 0;
    // The pointer is tested first because the store may vanish during the load. Forty sleeps of 3
    // s make at least two minutes of following, plus the time of the loads.
    while (self && self->m_refreshing && !token.isCancelled() && loads < followLimit) {
        try {
            auto sleeping = clock->sleepFor(followIntervalMs, token);
            co_await std::move(sleeping);
        } catch (...) {
            // A sleep that throws, as on cancellation, ends the following quietly.
            co_return;
        }
        if (!self || token.isCancelled()) co_return;
        auto loading = self->load(std::nullopt, false, true, token);
        co_await std::move(loading);
        ++loads;
    }
}

QList<CLISignInMachine> CLISignInListStore::stampChecking(QList<CLISignInMachine> machines, const QDateTime& now)
{
    QHash<CLISignInTarget, QDateTime> since;
    for (CLISignInMachine& machine : machines) {
        for (CLISignInRow& row : machine.rows) {
            if (!row.checking) continue;
            // A row checking since 10:00 keeps 10:00 at the next load. One that stopped in between
            // is missing from the rebuilt map and gets a new time if it starts again.
            const QDateTime at = m_checkingSince.value(row.target, now);
            row.checkingSince = at;
            since.insert(row.target, at);
        }
    }
    m_checkingSince = std::move(since);
    return machines;
}

void CLISignInListStore::apply(const CLISignInOutcome& outcome, int generation)
{
    const QDateTime now = m_services.clock->now();
    QList<CLISignInMachine> machines = stampChecking(outcome.machines, now);
    if (machines != m_machines) {
        m_machines = std::move(machines);
        Q_EMIT machinesChanged();
    }
    // An unread matrix leaves the earlier one in place, so a failed request does not blank it.
    if (outcome.matrixRead && outcome.matrix != m_matrix) {
        m_matrix = outcome.matrix;
        Q_EMIT matrixChanged();
    }
    if (outcome.problems != m_errors) {
        m_errors = outcome.problems;
        Q_EMIT errorsChanged();
    }
    std::optional<QDateTime> stamp = outcome.checkedAt;
    // A matrix without a usable time counts as checked now; with no matrix read, the earlier time
    // stays.
    if (!stamp && outcome.matrixRead) stamp = now;
    if (stamp && stamp != m_checkedAt) {
        m_checkedAt = stamp;
        Q_EMIT checkedAtChanged();
    }
    if (outcome.refreshing != m_refreshing) {
        m_refreshing = outcome.refreshing;
        Q_EMIT refreshingChanged();
    }
    m_services.prefetch->record(outcome.answers, generation, m_services.registryLoaded());
    // Runs on each applied outcome, even when the problems equal the last ones; repeats are left
    // to the outbox to throttle.
    reportProblems(outcome.problems);
}

void CLISignInListStore::reportProblems(const QStringList& problems)
{
    for (const QString& problem : problems) {
        Log::failure(QStringLiteral("cli sign-in list: ") + problem);
        // Through the one throttled outbox: a refresh followed 40 times never floods a failing server.
        m_services.errors->report(QStringLiteral("cli_sign_in_error"), AppLogBuild::current(), problem);
    }
}

} // namespace tolvane
