/*
 * Runs a hand-off as a chain of coroutines: the public call marks the source as in flight, the run
 * step secures a request id in the store, and the follow step posts or reads the status, then
 * polls while the answer is pending. The two inner steps are static and work on a copied Run, so
 * they do not need the coordinator to stay alive. An id whose outcome is unclear stays stored,
 * which turns the next attempt into a status check. Failures travel back through the run step,
 * which decides whether the entry goes and which error the caller sees.
 */
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffCoordinator.h"

#include "TolvaneKit/core/Log.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>

namespace tolvane {

// ---- Errors -------------------------------------------------------------------

SessionHandoffCoordinatorError::SessionHandoffCoordinatorError(Case kind, QString payload)
    : m_case(kind),
      m_payload(std::move(payload))
{
    // Built once here because what() returns a pointer into this string, which has to live as long
    // as the error.
    m_what = errorDescription().toStdString();
}

SessionHandoffCoordinatorError SessionHandoffCoordinatorError::pendingTarget(QString targetName)
{
    return {Case::pendingTarget, std::move(targetName)};
}

SessionHandoffCoordinatorError SessionHandoffCoordinatorError::paused(QString message)
{
    return {Case::paused, std::move(message)};
}

SessionHandoffCoordinatorError SessionHandoffCoordinatorError::storage(QString detail)
{
    return {Case::storage, std::move(detail)};
}

SessionHandoffCoordinatorError SessionHandoffCoordinatorError::alreadyInFlight()
{
    return {Case::alreadyInFlight, QString()};
}

QString SessionHandoffCoordinatorError::errorDescription() const
{
    switch (m_case) {
    case Case::alreadyInFlight:
        return QStringLiteral("A handoff from this session is already running.");
    case Case::pendingTarget:
        return QStringLiteral("A handoff to ") + m_payload +
               QStringLiteral(" already exists. Choose that target again to check it; no second handoff was started.");
    case Case::paused:
        return m_payload + QStringLiteral(" Your handoff request is saved. Choose Hand off to the same CLI again to "
                                          "check its status; this will not resend or create another session.");
    case Case::storage:
        return QStringLiteral("Could not safely retain the handoff request: ") + m_payload +
               QStringLiteral(". No new handoff was sent.");
    }
    return m_payload;
}

// ---- Coordinator ----------------------------------------------------------------

struct SessionHandoffCoordinator::Run {
    // Used only for stage updates, after a null check; the rest of a run relies on its own copies.
    QPointer<SessionHandoffCoordinator> owner;
    LaunchService service;
    SessionHandoffOperationStore store;
    // Not owned: an injected clock has to outlive the runs that sleep on it.
    Clock* clock;
    qint64 waitMs;
    int pollLimit;
    SessionHandoffSource source;
    CLIKind target;
    // The source's id, which serves the in-flight set, the stages and the store entry alike.
    QString key;
    CancellationToken token;
};

SessionHandoffCoordinator::SessionHandoffCoordinator(APIClient client, QObject* parent)
    : SessionHandoffCoordinator(std::move(client), Options{}, parent)
{
}

SessionHandoffCoordinator::SessionHandoffCoordinator(APIClient client, Options options, QObject* parent)
    : QObject(parent),
      m_service(client),
      m_operations(client.baseURL(), options.directory),
      m_clock(options.clock ? options.clock : Clock::system()),
      m_waitMs(options.waitMs),
      m_pollLimit(options.pollLimit)
{
}

QString SessionHandoffCoordinator::progressText(const SessionHandoffSource& source) const
{
    // A source without a stage yields an empty string here and so gets the general text.
    if (m_stages.value(source.id()) == QLatin1String("creating_target")) return QStringLiteral("Starting target\u2026");
    return QStringLiteral("Asking source\u2026");
}

bool SessionHandoffCoordinator::matches(const SessionHandoffResponse& answer, const SessionHandoffSource& source,
                                        const CLIKind& target)
{
    // A missing machine or target counts as a mismatch, whereas a missing source is accepted
    // further down.
    if (!answer.machine || answer.machine->rawValue != source.machine.rawValue) return false;
    if (!answer.target || answer.target->cli.rawValue != target.rawValue) return false;
    if (answer.source &&
        (answer.source->cli.rawValue != source.cli.rawValue || answer.source->id != source.sessionID))
        return false;
    return true;
}

void SessionHandoffCoordinator::setStage(const QString& key, const QString& stage)
{
    // value() gives an empty string for an absent key, so contains() is needed for a first stage
    // that is itself empty to be stored and signalled.
    if (m_stages.value(key) == stage && m_stages.contains(key)) return;
    m_stages.insert(key, stage);
    Q_EMIT changed();
}

void SessionHandoffCoordinator::finish(const QString& key)
{
    // Both entries go before the signal, so a listener does not find a stage for a source that has
    // stopped running.
    m_inFlight.remove(key);
    m_stages.remove(key);
    Q_EMIT changed();
}

QCoro::Task<SessionHandoffResponse> SessionHandoffCoordinator::handoff(SessionHandoffSource source, CLIKind target,
                                                                       CancellationToken token)
{
    const QString key = source.id();
    // Nothing suspends between this test and the insert, so two main-thread calls for one source
    // cannot both get through.
    if (m_inFlight.contains(key)) throw SessionHandoffCoordinatorError::alreadyInFlight();
    m_inFlight.insert(key);
    Q_EMIT changed();

    QPointer<SessionHandoffCoordinator> self(this);
    // The source and target are moved into the run, but the key is copied because the cleanup
    // after the run needs it again.
    Run state{self, m_service, m_operations, m_clock, m_waitMs, m_pollLimit, std::move(source), std::move(target),
              key, std::move(token)};
    std::optional<SessionHandoffResponse> result;
    // The error is held back so that success and failure share one cleanup before it is thrown on.
    std::exception_ptr failure;
    try {
        QCoro::Task<SessionHandoffResponse> running = runHandoff(std::move(state));
        result = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // However the run ended, the source is no longer running.
    if (self) self->finish(key);
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*result);
}

QCoro::Task<SessionHandoffResponse> SessionHandoffCoordinator::runHandoff(Run run)
{
    using Error = SessionHandoffCoordinatorError;
    // Cancelling this early leaves the store untouched and surfaces as CancelledError; a
    // cancellation while following becomes a paused error instead.
    if (run.token.isCancelled()) throw CancelledError();

    std::optional<SessionHandoffOperation> stored;
    try {
        stored = run.store.operation(run.key);
    } catch (const SessionHandoffStoreError& e) {
        throw Error::storage(e.description());
    }
    // Entries are keyed by source alone, so a stored request for one target blocks every other
    // target. If target A is stored and B is asked for, this throws and A's entry stays.
    if (stored && stored->target.rawValue != run.target.rawValue) throw Error::pendingTarget(stored->target.displayName());

    QString requestID;
    if (stored) {
        requestID = stored->requestID;
    } else {
        // Kept on disk before any request is built: a crash from here on
        // leaves an id that the next attempt checks instead of posting.
        requestID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        try {
            run.store.save(SessionHandoffOperation{requestID, run.target}, run.key);
        } catch (const SessionHandoffStoreError& e) {
            throw Error::storage(e.description());
        }
    }

    std::optional<SessionHandoffResponse> finished;
    std::exception_ptr failure;
    try {
        // `stored` still describes the state before this run, so an id saved a moment ago counts
        // as new and is posted, while an older one is only read.
        QCoro::Task<SessionHandoffResponse> following = followHandoff(run, stored.has_value(), requestID);
        finished = co_await std::move(following);
    } catch (...) {
        failure = std::current_exception();
    }
    if (finished) co_return std::move(*finished);

    // The failure path.
    try {
        std::rethrow_exception(failure);
    } catch (const SessionHandoffFailure& f) {
        const SessionHandoffResponse& answer = f.response();
        // Only a run that posted takes over the id named in the failure, so the next attempt asks
        // about that job. This save comes before the removal below, which may then clear the entry
        // again.
        if (!stored && answer.requestId && SessionHandoffValidation::isUUID(*answer.requestId)) {
            try {
                run.store.save(SessionHandoffOperation{*answer.requestId, run.target}, run.key);
            } catch (const SessionHandoffStoreError& e) {
                throw Error::storage(e.description());
            }
        }
        // All five conditions must hold before the entry is dropped. A "failed" stage with
        // retrySafe true, pending false, partial not true and no target clears it, and the next
        // attempt posts under a new id. The same answer with a target keeps the entry, and the
        // next attempt only reads the status.
        const bool overAndSafe = answer.retrySafe == true && answer.pending == false &&
                                 answer.stage == QLatin1String("failed") && answer.partial != true && !answer.target;
        if (overAndSafe) {
            try {
                run.store.save(std::nullopt, run.key);
            } catch (const SessionHandoffStoreError& e) {
                // Only logged, since the caller still needs the hand-off's own failure; the entry
                // left behind leads to a status check next time.
                Log::line(QStringLiteral("TOLVANE handoff failure persistence failed: %1").arg(e.description()));
            }
        }
        // The bare throw passes the original failure on unchanged. A failure that names a target
        // has to match the request first.
        if (!answer.target || matches(answer, run.source, run.target)) throw;
        throw Error::paused(QStringLiteral("The returned recovery target did not match this handoff."));
    } catch (const Error&) {
        // Without this handler the std::exception one below would wrap coordinator errors, such as
        // the one for the poll limit, a second time.
        throw;
    } catch (const CancelledError&) {
        // The request may already have been sent, so the entry stays and the caller is told that
        // checking paused.
        throw Error::paused(QStringLiteral("Checking was paused."));
    } catch (const APIError& e) {
        if (e.kind() == APIError::Case::cancelled) throw Error::paused(QStringLiteral("Checking was paused."));
        throw Error::paused(e.errorDescription());
    } catch (const SessionHandoffStoreError& e) {
        // Comes from saving a server-named id in the follow step.
        throw Error::paused(e.description());
    } catch (const std::exception& e) {
        throw Error::paused(APIError::from(e).errorDescription());
    }
}

QCoro::Task<SessionHandoffResponse> SessionHandoffCoordinator::followHandoff(Run run, bool beganStored, QString requestID)
{
    if (run.token.isCancelled()) throw CancelledError();

    SessionHandoffResponse answer;
    if (beganStored) {
        QCoro::Task<SessionHandoffResponse> read = run.service.handoffStatus(requestID, run.token);
        answer = co_await std::move(read);
    } else {
        QCoro::Task<SessionHandoffResponse> posted = run.service.handoff(
            run.source.machine, run.source.cli, run.source.sessionID, run.target, requestID, run.token);
        answer = co_await std::move(posted);
        // Case is ignored, so the sent id echoed in capitals causes no rewrite. A different id is
        // stored before polling starts, and the status reads below use it too.
        if (answer.requestId && SessionHandoffValidation::isUUID(*answer.requestId) &&
            answer.requestId->toLower() != requestID.toLower()) {
            // The server named the job that stands for this hand-off.
            run.store.save(SessionHandoffOperation{*answer.requestId, run.target}, run.key);
            requestID = *answer.requestId;
        }
    }

    int reads = 0;
    // The stage is published before the limit is tested, so the last pending answer still shows.
    // With a limit of 300 and a wait of 1000 ms, up to 300 reads follow the first answer, about
    // five minutes of sleeping; if the 300th is still pending, the next round throws.
    while (answer.pending == true) {
        if (run.owner) run.owner->setStage(run.key, answer.stage.value_or(QStringLiteral("preparing_source")));
        if (reads == run.pollLimit)
            throw SessionHandoffCoordinatorError::paused(QStringLiteral("The source is still preparing its handoff."));
        QCoro::Task<void> pause = run.clock->sleepFor(run.waitMs, run.token);
        co_await std::move(pause);
        // Tested again after the sleep, so that a cancellation during the wait is not followed by
        // another status read.
        if (run.token.isCancelled()) throw CancelledError();
        QCoro::Task<SessionHandoffResponse> read = run.service.handoffStatus(requestID, run.token);
        answer = co_await std::move(read);
        ++reads;
    }

    // Thrown before the entry is removed, so a mismatched answer reaches the caller as paused and
    // the request stays stored.
    if (!matches(answer, run.source, run.target))
        throw APIError::decoding(SessionHandoffValidation::path,
                                 QStringLiteral("The completed handoff did not match the requested source and target."));
    try {
        run.store.save(std::nullopt, run.key);
    } catch (const SessionHandoffStoreError& e) {
        // The hand-off is complete and its answer is still returned. A leftover entry only makes
        // the next attempt for this source read the finished request's status.
        Log::line(QStringLiteral("TOLVANE handoff completion persistence failed: %1").arg(e.description()));
    }
    co_return answer;
}

} // namespace tolvane
