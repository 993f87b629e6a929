// The store's writing half: switching the model, changing the effort and
// toggling a favourite, each shown at once and settled by the job it starts.
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"

#include "TolvaneKit/models/sessionmodels/SessionEffort.h"

namespace tolvane {

// ---- Switching the model -----------------------------------------------------------------------

QCoro::Task<void> SessionModelStore::apply(QString modelId)
{
    // This copy stays in the coroutine after the store is gone. It is tested first after each
    // await, before a member is read.
    const CancellationToken life = m_life;
    // A queued switch does not count as busy, so another model can still be picked and takes over
    // from it.
    if (!m_target || isBusy()) co_return;
    const SessionConversationTarget target = *m_target;
    // The label shown before the switch is kept for the "still on" part of a failure text.
    if (m_previousLabel != m_currentLabel) {
        m_previousLabel = m_currentLabel;
        Q_EMIT labelChanged();
    }
    setState(State::switching(modelId));
    setEffortState(EffortState::idle());
    // A new switch supersedes a job that was picked up from a load.
    m_modelLoop.cancel();
    m_modelLoop = CancellationToken();
    // Set before the request goes out, so a load that finishes meanwhile and reports the same job
    // joins it instead of starting a second loop.
    m_modelLoopTarget = target;
    const CancellationToken loop = m_modelLoop;

    std::optional<SessionModelApplyResponse> first;
    std::exception_ptr failure;
    try {
        QCoro::Task<SessionModelApplyResponse> post = m_loaders.apply(target, modelId, life);
        first = co_await std::move(post);
    } catch (...) {
        // The exception is kept, not handled here, so that the staleness test below comes first
        // for failures too.
        failure = std::current_exception();
    }
    if (life.isCancelled() || loop.isCancelled() || !serves(target)) co_return;
    if (!first || !first->ok) {
        m_modelLoopTarget.reset();
        if (failure) setState(State::switchFailed(modelId, message(failure)));
        else setState(State::switchFailed(modelId, message(first->code, first->error)));
        co_return;
    }

    QCoro::Task<FollowEnd> run = follow(
        *first, target, [this, modelId](const SessionModelApplyResponse& a) { showModel(a, a.model.value_or(modelId)); },
        loop);
    const FollowEnd end = co_await std::move(run);
    // A cancelled loop must leave `m_modelLoopTarget` alone, as it may already belong to a newer
    // switch.
    if (life.isCancelled() || loop.isCancelled()) co_return;
    m_modelLoopTarget.reset();
    if (!serves(target)) co_return;
    if (end.failure) {
        setState(State::switchFailed(modelId, message(end.failure)));
        co_return;
    }
    // With the cases above ruled out, no answer here means the server reported "none": there is no
    // job left to show.
    if (!end.answer) {
        setState(State::idle());
        co_return;
    }
    // The state already holds what `showModel` made of the last answer. The quiet refresh leaves
    // that text in place and only updates the catalog, favourites and label.
    if (!end.answer->isConfirmed()) {
        QCoro::Task<void> refresh = refreshQuietly(target, std::nullopt);
        co_await std::move(refresh);
        co_return;
    }
    const SessionModelApplyResponse& answer = *end.answer;
    const QString id = answer.current ? answer.current->id : answer.model.value_or(modelId);
    const QString confirmedLabel = answer.current ? answer.current->label : label(id);
    setCurrentLabel(confirmedLabel);
    if (m_catalog) {
        SessionModelCatalog updated = *m_catalog;
        updated.current = SessionModelRef{id, confirmedLabel};
        // The confirmed model moves to the front without a duplicate: a, b, c with b confirmed
        // becomes b, a, c. With ten other models in the list the last one drops off.
        QStringList recent{id};
        for (const QString& r : m_catalog->recent)
            if (r != id) recent.append(r);
        updated.recent = recent.mid(0, 10);
        setCatalog(std::move(updated));
    }
    setState(State::confirmed(id));
    // Passing the id keeps a catalog that still names the old model from undoing the update above.
    QCoro::Task<void> refresh = refreshQuietly(target, id);
    co_await std::move(refresh);
}

// ---- Effort ------------------------------------------------------------------------------------

QCoro::Task<void> SessionModelStore::applyEffort(QString level)
{
    const CancellationToken life = m_life;
    // Only `applying` blocks a new change; a queued effort can be replaced.
    if (!m_target || m_effortState.is(EffortState::Case::applying)) co_return;
    const SessionConversationTarget target = *m_target;
    std::optional<QString> selected;
    if (m_catalog) selected = m_catalog->selectedEffort();
    // Taken before the change, for the "still" part of the failure text.
    m_previousEffortLabel = selected ? std::optional<QString>(SessionEffort::label(*selected)) : std::nullopt;
    setEffortState(EffortState::applying(level));
    // A newer effort change supersedes the one still followed.
    m_effortLoop.cancel();
    m_effortLoop = CancellationToken();
    const CancellationToken loop = m_effortLoop;

    std::optional<SessionModelApplyResponse> first;
    std::exception_ptr failure;
    try {
        QCoro::Task<SessionModelApplyResponse> post = m_loaders.applyEffort(target, level, life);
        first = co_await std::move(post);
    } catch (...) {
        failure = std::current_exception();
    }
    if (life.isCancelled() || loop.isCancelled() || !serves(target)) co_return;
    if (failure) {
        setEffortState(EffortState::failed(level, message(failure)));
        co_return;
    }
    // Without an exception `first` is set, so it can be read here.
    if (!first->ok) {
        setEffortState(EffortState::failed(level, first->error));
        co_return;
    }
    QCoro::Task<FollowEnd> run =
        follow(*first, target, [this, level](const SessionModelApplyResponse& a) { showEffort(a, level); }, loop);
    const FollowEnd end = co_await std::move(run);
    if (life.isCancelled() || loop.isCancelled()) co_return;
    if (!serves(target)) co_return;
    if (end.failure) {
        setEffortState(EffortState::failed(level, message(end.failure)));
        co_return;
    }
    if (!end.answer) {
        setEffortState(EffortState::idle());
        co_return;
    }
    // `showEffort` has already shown an unconfirmed end, such as a failure, and that state stays.
    if (!end.answer->isConfirmed()) co_return;
    // The effort the server reports as current wins, then the level named by the job, then the
    // level asked for.
    const QString confirmed = end.answer->currentEffort.value_or(end.answer->effortLevel.value_or(level));
    if (m_catalog) {
        SessionModelCatalog updated = *m_catalog;
        updated.effort = confirmed;
        setCatalog(std::move(updated));
    }
    setEffortState(EffortState::applied(confirmed));
}

// ---- Favourites --------------------------------------------------------------------------------

QCoro::Task<void> SessionModelStore::toggleFavorite(QString modelId)
{
    const CancellationToken life = m_life;
    if (!m_target) co_return;
    const SessionConversationTarget target = *m_target;
    // The list as it was before the toggle, for going back if the server does not accept it.
    const QStringList restore = m_favorites;
    const bool wasFavorite = restore.contains(modelId);
    QStringList changedList = restore;
    // With a, b shown, toggling b leaves a, and toggling c gives c, a, b.
    if (wasFavorite) changedList.removeAll(modelId);
    else changedList.prepend(modelId);
    setFavorites(changedList);
    setFavoriteError(std::nullopt);

    std::optional<SessionModelFavoriteResponse> answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<SessionModelFavoriteResponse> post = m_loaders.favorite(target, modelId, !wasFavorite, life);
        answer = co_await std::move(post);
    } catch (...) {
        failure = std::current_exception();
    }
    if (life.isCancelled()) co_return;
    // Favourites belong to a CLI: an answer for another CLI's list is not shown here.
    if (!m_target || m_target->cli != target.cli) co_return;
    // The server's list replaces the one shown in advance, so its order and any other changes win.
    if (answer && answer->ok && answer->favorites) {
        setFavorites(*answer->favorites);
        co_return;
    }
    setFavorites(restore);
    // If nothing was thrown, `answer` is set, and its own error text is preferred to the general
    // one.
    if (failure) setFavoriteError(message(failure));
    else setFavoriteError(answer->error.value_or(QStringLiteral("The favourite could not be changed.")));
}

} // namespace tolvane
