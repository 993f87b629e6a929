// The store's reading half: loading a session's models, refreshing them quietly,
// following a model or effort job until it settles, and resuming a job that
// still runs when the store is shown again.
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/sessionmodels/SessionEffort.h"
#include "TolvaneKit/networking/APIError.h"

namespace tolvane {

// ---- Loading -----------------------------------------------------------------------------------

QCoro::Task<void> SessionModelStore::load(SessionConversationTarget target)
{
    const CancellationToken life = m_life;
    // Tested while `m_target` is still the old one. Another session's catalog, label and
    // favourites are cleared at once, whereas a reload of the same session keeps them on show
    // while it runs.
    if (!serves(target)) {
        setCatalog(std::nullopt);
        setCurrentLabel(std::nullopt);
        setFavorites({});
        // Loops of the session left behind stop here.
        m_modelLoop.cancel();
        // Without this, coming back to that session later would look as if its job were still
        // followed, and `resumeRunningJob` would not start a loop.
        m_modelLoopTarget.reset();
        m_effortLoop.cancel();
    }
    m_target = target;
    setState(State::loading());
    setEffortState(EffortState::idle());

    std::optional<SessionModelCatalog> fetched;
    std::exception_ptr failure;
    try {
        QCoro::Task<SessionModelCatalog> fetch = m_loaders.fetch(target, life);
        fetched = co_await std::move(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    // The owner may have moved to another session during the fetch; this late answer must not
    // overwrite that session's data.
    if (life.isCancelled() || !serves(target)) co_return;
    if (!fetched) {
        // A cancelled request is not an error to the owner, so the state just returns to idle.
        if (APIError::from(failure).kind() == APIError::Case::cancelled) setState(State::idle());
        else setState(State::error(message(failure)));
        co_return;
    }
    // The job, label and favourites are copied out first because `fetched` is moved into the
    // catalog below.
    const std::optional<SessionModelApplyResponse> job = fetched->switchJob;
    std::optional<QString> current;
    if (fetched->current) current = fetched->current->label;
    const QStringList favorites = fetched->favorites;
    setCatalog(std::move(fetched));
    setFavorites(favorites);
    setFavoriteError(std::nullopt);
    setCurrentLabel(current);
    setState(State::idle());
    // Comes last on purpose: it may use the current label as the previous one, and the state it
    // sets would be lost under the idle set above.
    resumeRunningJob(job, target);
}

QCoro::Task<void> SessionModelStore::loadIfNeeded(SessionConversationTarget target)
{
    // A failed first load leaves no catalog, so the next call tries again.
    if (serves(target) && m_catalog) co_return;
    QCoro::Task<void> run = load(std::move(target));
    co_await std::move(run);
}

QCoro::Task<void> SessionModelStore::refreshQuietly(SessionConversationTarget target, std::optional<QString> expecting)
{
    const CancellationToken life = m_life;
    std::optional<SessionModelCatalog> fetched;
    try {
        QCoro::Task<SessionModelCatalog> fetch = m_loaders.fetch(target, life);
        fetched = co_await std::move(fetch);
    } catch (...) {
        // The refresh is an extra: on failure the old values stay, and neither the state nor an
        // error is touched.
        co_return;
    }
    if (life.isCancelled() || !serves(target)) co_return;
    // The server may not report the confirmed model yet: keep it and the recent list.
    if (expecting && (!fetched->current || fetched->current->id != *expecting) && m_catalog) {
        // If `apply` has confirmed b and the server still says a, b and the local recent list are
        // kept. Otherwise the label set below would jump back to a.
        fetched->current = m_catalog->current;
        fetched->recent = m_catalog->recent;
    }
    std::optional<QString> current;
    if (fetched->current) current = fetched->current->label;
    const QStringList favorites = fetched->favorites;
    setCatalog(std::move(fetched));
    setFavorites(favorites);
    setCurrentLabel(current);
}

// ---- Following a job ---------------------------------------------------------------------------

QCoro::Task<SessionModelStore::FollowEnd> SessionModelStore::follow(SessionModelApplyResponse first,
                                                                    SessionConversationTarget target, Show show,
                                                                    CancellationToken token)
{
    // Two tokens are watched: `life` ends with the store, while `token` ends when this one job is
    // superseded or its session is left.
    const CancellationToken life = m_life;
    // Shown before the settled test, so that a job which is finished at once still reaches the
    // state.
    show(first);
    if (first.isSettled()) co_return FollowEnd{first, nullptr};
    ++m_runningLoops;
    int polls = 0;
    SessionModelApplyResponse last = first;
    FollowEnd end;
    while (true) {
        // Only answers that leave the job running use up attempts. With three attempts, three
        // polls are made, and the fourth pass builds the answer below instead of asking again.
        if (polls >= m_pollAttempts) {
            // Giving up is reported as an ordinary answer with state "failed", built from the last
            // one so its other fields remain. Callers then handle it like any other unconfirmed
            // end.
            SessionModelApplyResponse copy = last;
            copy.error = noAnswerMessage();
            copy.state = QStringLiteral("failed");
            show(copy);
            end.answer = copy;
            break;
        }
        std::exception_ptr failure;
        std::optional<SessionModelApplyResponse> answer;
        try {
            QCoro::Task<void> pause = m_clock->sleepFor(m_pollIntervalMs, token);
            co_await std::move(pause);
            // The pause may also end normally after a cancel, and then no request should go out.
            if (!token.isCancelled()) {
                QCoro::Task<SessionModelApplyResponse> status = m_loaders.status(target, token);
                answer = co_await std::move(status);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Must come before any use of a member. The loop counter is not lowered here because the
        // store is gone.
        if (life.isCancelled()) co_return FollowEnd{};
        if (token.isCancelled()) break;  // superseded, or the store serves another session
        if (failure) {
            end.failure = failure;
            break;
        }
        // These ends leave both `answer` and `failure` empty, which tells the caller that there is
        // nothing to report.
        if (!serves(target) || !answer || answer->state == QLatin1String("none")) break;
        show(*answer);
        ++polls;
        last = *answer;
        if (answer->isSettled()) {
            end.answer = *answer;
            break;
        }
    }
    // Every `break` above leads here and balances the increment before the loop.
    --m_runningLoops;
    co_return end;
}

void SessionModelStore::showModel(const SessionModelApplyResponse& answer, const QString& model)
{
    // An answer without a state counts as a switch still in progress, as does an unknown state at
    // the end of this method.
    if (!answer.state) return setState(State::switching(model));
    const QString& s = *answer.state;
    if (s == QLatin1String("queued")) return setState(State::queued(model));
    if (s == QLatin1String("choose")) return setState(State::choose(model));
    if (s == QLatin1String("failed")) {
        // The server knows which model is really in use, so its label replaces the remembered one.
        // This is done before `setState`, so listeners to the state change already read the right
        // "still on" text.
        if (answer.current && answer.current->label != m_previousLabel) {
            m_previousLabel = answer.current->label;
            Q_EMIT labelChanged();
        }
        return setState(State::switchFailed(model, answer.error));
    }
    // Left to the caller, which sets the confirmed state once the loop has ended.
    if (answer.isConfirmed()) return;
    setState(State::switching(model));
}

void SessionModelStore::showEffort(const SessionModelApplyResponse& answer, const QString& level)
{
    const QString shown = answer.effortLevel.value_or(level);
    if (!answer.state) return setEffortState(EffortState::applying(shown));
    const QString& s = *answer.state;
    if (s == QLatin1String("queued")) return setEffortState(EffortState::queued(shown));
    if (s == QLatin1String("failed")) {
        // Updated before the failed state is set, as the failure text names this effort as the one
        // still in use.
        if (answer.currentEffort) m_previousEffortLabel = SessionEffort::label(*answer.currentEffort);
        return setEffortState(EffortState::failed(shown, answer.error));
    }
    if (answer.isConfirmed()) return;
    setEffortState(EffortState::applying(shown));
}

void SessionModelStore::resumeRunningJob(const std::optional<SessionModelApplyResponse>& job,
                                         const SessionConversationTarget& target)
{
    if (!job || !job->isRunning()) return;
    // A job that names a model is handled as a model switch, even if it carries an effort level as
    // well.
    if (job->model) {
        // The job is followed already (a switch of ours, or an earlier load): join it.
        if (m_modelLoopTarget && *m_modelLoopTarget == target) return;
        const QString model = *job->model;
        // The label from before the switch comes from the job; if it has none, the label just
        // loaded stands in.
        if (job->previous) m_previousLabel = job->previous->label;
        else m_previousLabel = m_currentLabel;
        Q_EMIT labelChanged();
        m_modelLoop = CancellationToken();
        m_modelLoopTarget = target;
        const CancellationToken loop = m_modelLoop;
        const SessionModelApplyResponse first = *job;
        OwnedTask::start(this, QStringLiteral("session model switch"),
                         [this, first, target, model, loop](CancellationToken) -> QCoro::Task<void> {
                             const CancellationToken life = m_life;
                             QCoro::Task<FollowEnd> run = follow(
                                 first, target,
                                 [this, model](const SessionModelApplyResponse& a) { showModel(a, a.model.value_or(model)); },
                                 loop);
                             const FollowEnd end = co_await std::move(run);
                             // As in `apply`, a superseded loop must not reset a target that may
                             // belong to its successor.
                             if (life.isCancelled() || loop.isCancelled()) co_return;
                             m_modelLoopTarget.reset();
                             if (!serves(target)) co_return;
                             if (end.failure) {
                                 setState(State::switchFailed(model, message(end.failure)));
                                 co_return;
                             }
                             if (!end.answer || !end.answer->isConfirmed()) co_return;
                             const QString confirmed = end.answer->current ? end.answer->current->id : model;
                             setState(State::confirmed(confirmed));
                             // The catalog is not edited by hand on this path; the refresh brings
                             // in the new model and label.
                             QCoro::Task<void> refresh = refreshQuietly(target, confirmed);
                             co_await std::move(refresh);
                         });
        return;
    }
    if (job->effortLevel) {
        if (job->state == QLatin1String("queued")) setEffortState(EffortState::queued(*job->effortLevel));
        else setEffortState(EffortState::applying(*job->effortLevel));
    }
}

} // namespace tolvane
