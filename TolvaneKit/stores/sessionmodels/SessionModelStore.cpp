#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/sessionmodels/SessionEffort.h"
#include "TolvaneKit/models/sessionmodels/SessionModelRequests.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

namespace {

using Target = SessionConversationTarget;

QCoro::Task<SessionModelCatalog> sessionModelsFetch(APIClient client, Target target, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::sessionModels(MachineID(target.machine), CLIKind(target.cli), target.id);
    QCoro::Task<SessionModelCatalog> get = client.get<SessionModelCatalog>(endpoint, token);
    co_return co_await std::move(get);
}

QCoro::Task<SessionModelApplyResponse> sessionModelsStatus(APIClient client, Target target, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::sessionModelStatus(MachineID(target.machine), CLIKind(target.cli), target.id);
    QCoro::Task<SessionModelApplyResponse> get = client.get<SessionModelApplyResponse>(endpoint, token);
    co_return co_await std::move(get);
}

QCoro::Task<SessionModelApplyResponse> sessionModelsPost(APIClient client, SessionModelApplyRequest request,
                                                         CancellationToken token)
{
    QCoro::Task<SessionModelApplyResponse> post =
        client.post<SessionModelApplyResponse>(Endpoint::sessionModelApply(), request.toJsonBytes(), token);
    co_return co_await std::move(post);
}

QCoro::Task<SessionModelFavoriteResponse> sessionModelsFavorite(APIClient client, SessionModelFavoriteRequest request,
                                                                CancellationToken token)
{
    QCoro::Task<SessionModelFavoriteResponse> post =
        client.post<SessionModelFavoriteResponse>(Endpoint::sessionModelFavorite(), request.toJsonBytes(), token);
    co_return co_await std::move(post);
}

const QString kConfirmed = QStringLiteral("confirmed");

} // namespace

SessionModelStore::Loaders SessionModelStore::Loaders::live(APIClient client)
{
    Loaders l;
    l.fetch = [client](Target target, CancellationToken token) { return sessionModelsFetch(client, std::move(target), token); };
    l.status = [client](Target target, CancellationToken token) { return sessionModelsStatus(client, std::move(target), token); };
    l.apply = [client](Target target, QString model, CancellationToken token) {
        return sessionModelsPost(client, SessionModelApplyRequest{target.machine, target.cli, target.id, model, std::nullopt}, token);
    };
    l.applyEffort = [client](Target target, QString level, CancellationToken token) {
        return sessionModelsPost(client, SessionModelApplyRequest{target.machine, target.cli, target.id, std::nullopt, level}, token);
    };
    l.favorite = [client](Target target, QString model, bool favorite, CancellationToken token) {
        return sessionModelsFavorite(client, SessionModelFavoriteRequest{target.cli, model, favorite}, token);
    };
    return l;
}

SessionModelStore::SessionModelStore(Loaders loaders, Clock* clock, qint64 pollIntervalMs, int pollAttempts, QObject* parent)
    : QObject(parent)
    , m_loaders(std::move(loaders))
    , m_clock(clock ? clock : Clock::system())
    , m_pollIntervalMs(pollIntervalMs)
    , m_pollAttempts(pollAttempts)
{
}

SessionModelStore::~SessionModelStore()
{
    // Every task of this store reads `m_life` before it touches the store again.
    m_life.cancel();
    m_modelLoop.cancel();
    m_effortLoop.cancel();
}

// ---- Texts and derived values ------------------------------------------------------------

QString SessionModelStore::workingMessage()
{
    return QStringLiteral("The session is working right now. Try again when it is idle.");
}

QString SessionModelStore::noAnswerMessage()
{
    return QStringLiteral("No answer from the session yet. Open the terminal to check.");
}

QString SessionModelStore::notChangedMessage()
{
    return QStringLiteral("The model could not be changed.");
}

QString SessionModelStore::message(const std::exception_ptr& error)
{
    if (!error) return notChangedMessage();
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        if (e.kind() == APIError::Case::httpStatus && e.detail().contains(QLatin1String("session_working")))
            return workingMessage();
        return e.errorDescription();
    } catch (const std::exception& e) {
        return APIError::from(e).errorDescription();
    } catch (...) {
    }
    return notChangedMessage();
}

QString SessionModelStore::message(const std::optional<QString>& code, const std::optional<QString>& text)
{
    if (code && *code == QLatin1String("session_working")) return workingMessage();
    if (text) return *text;
    return notChangedMessage();
}

QStringList SessionModelStore::recent() const
{
    return m_catalog ? m_catalog->recent : QStringList();
}

bool SessionModelStore::isBusy() const
{
    return m_state.is(State::Case::switching) || m_state.is(State::Case::loading);
}

QString SessionModelStore::label(const QString& modelId) const
{
    if (m_catalog)
        for (const SessionModelGroup& group : m_catalog->groups)
            for (const SessionModelOption& option : group.models)
                if (option.id == modelId) return option.label;
    return modelId;
}

std::optional<QString> SessionModelStore::switchStatusText() const
{
    using C = State::Case;
    switch (m_state.kind) {
    case C::queued: return QStringLiteral("Will switch when this turn ends");
    case C::switching: return QStringLiteral("Switching\u2026");
    case C::choose: return QStringLiteral("Pick ") + label(m_state.model) + QStringLiteral(" in the Input needed box");
    case C::confirmed: return QStringLiteral("Now on ") + label(m_state.model);
    case C::switchFailed: {
        QString text = QStringLiteral("Could not switch to ") + label(m_state.model) + QStringLiteral(" \u2014 still on ") +
                       m_previousLabel.value_or(QStringLiteral("the current model"));
        if (m_state.reason) text += QStringLiteral(". ") + *m_state.reason;
        return text;
    }
    case C::picker: return QStringLiteral("Choose the model in the prompt below.");
    case C::error:
    case C::idle:
    case C::loading: break;
    }
    return std::nullopt;
}

std::optional<QString> SessionModelStore::effortStatusText() const
{
    using C = EffortState::Case;
    const QString label = SessionEffort::label(m_effortState.level);
    switch (m_effortState.kind) {
    case C::queued: return QStringLiteral("Will switch when this turn ends");
    case C::applying: return QStringLiteral("Setting effort\u2026");
    case C::applied: return QStringLiteral("Effort is now ") + label;
    case C::failed: {
        QString text = QStringLiteral("Could not set effort to ") + label + QStringLiteral(" \u2014 still ") +
                       m_previousEffortLabel.value_or(QStringLiteral("the current effort"));
        if (m_effortState.reason) text += QStringLiteral(". ") + *m_effortState.reason;
        return text;
    }
    case C::idle: break;
    }
    return std::nullopt;
}

std::optional<QString> SessionModelStore::failedSwitchModel() const
{
    if (m_state.is(State::Case::switchFailed)) return m_state.model;
    return std::nullopt;
}

std::optional<QString> SessionModelStore::failedEffortLevel() const
{
    if (m_effortState.is(EffortState::Case::failed)) return m_effortState.level;
    return std::nullopt;
}

std::optional<QString> SessionModelStore::effortChipLabel() const
{
    if (!m_catalog || !m_catalog->effort) return std::nullopt;
    if (m_catalog->effortDefault && *m_catalog->effortDefault == *m_catalog->effort) return std::nullopt;
    return SessionEffort::label(*m_catalog->effort);
}

// ---- Field writes ----------------------------------------------------------------------------

void SessionModelStore::setCatalog(std::optional<SessionModelCatalog> catalog)
{
    m_catalog = std::move(catalog);
    Q_EMIT catalogChanged();
    Q_EMIT changed();
}

void SessionModelStore::setState(State state)
{
    if (state == m_state) return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
    Q_EMIT changed();
}

void SessionModelStore::setEffortState(EffortState state)
{
    if (state == m_effortState) return;
    m_effortState = std::move(state);
    Q_EMIT effortStateChanged();
    Q_EMIT changed();
}

void SessionModelStore::setCurrentLabel(std::optional<QString> label)
{
    if (label == m_currentLabel) return;
    m_currentLabel = std::move(label);
    Q_EMIT labelChanged();
    Q_EMIT changed();
}

void SessionModelStore::setFavorites(QStringList favorites)
{
    if (favorites == m_favorites) return;
    m_favorites = std::move(favorites);
    Q_EMIT favoritesChanged();
    Q_EMIT changed();
}

void SessionModelStore::setFavoriteError(std::optional<QString> error)
{
    if (error == m_favoriteError) return;
    m_favoriteError = std::move(error);
    Q_EMIT favoritesChanged();
    Q_EMIT changed();
}

void SessionModelStore::dismissStatus()
{
    if (isBusy()) return;
    setState(State::idle());
}

// ---- Loading -----------------------------------------------------------------------------------

QCoro::Task<void> SessionModelStore::load(SessionConversationTarget target)
{
    const CancellationToken life = m_life;
    if (!serves(target)) {
        setCatalog(std::nullopt);
        setCurrentLabel(std::nullopt);
        setFavorites({});
        // Loops of the session left behind stop here.
        m_modelLoop.cancel();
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
    if (life.isCancelled() || !serves(target)) co_return;
    if (!fetched) {
        if (APIError::from(failure).kind() == APIError::Case::cancelled) setState(State::idle());
        else setState(State::error(message(failure)));
        co_return;
    }
    const std::optional<SessionModelApplyResponse> job = fetched->switchJob;
    std::optional<QString> current;
    if (fetched->current) current = fetched->current->label;
    const QStringList favorites = fetched->favorites;
    setCatalog(std::move(fetched));
    setFavorites(favorites);
    setFavoriteError(std::nullopt);
    setCurrentLabel(current);
    setState(State::idle());
    resumeRunningJob(job, target);
}

QCoro::Task<void> SessionModelStore::loadIfNeeded(SessionConversationTarget target)
{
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
        co_return;
    }
    if (life.isCancelled() || !serves(target)) co_return;
    // The server may not report the confirmed model yet: keep it and the recent list.
    if (expecting && (!fetched->current || fetched->current->id != *expecting) && m_catalog) {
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
    const CancellationToken life = m_life;
    show(first);
    if (first.isSettled()) co_return FollowEnd{first, nullptr};
    ++m_runningLoops;
    int polls = 0;
    SessionModelApplyResponse last = first;
    FollowEnd end;
    while (true) {
        if (polls >= m_pollAttempts) {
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
            if (!token.isCancelled()) {
                QCoro::Task<SessionModelApplyResponse> status = m_loaders.status(target, token);
                answer = co_await std::move(status);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (life.isCancelled()) co_return FollowEnd{};
        if (token.isCancelled()) break;  // superseded, or the store serves another session
        if (failure) {
            end.failure = failure;
            break;
        }
        if (!serves(target) || !answer || answer->state == QLatin1String("none")) break;
        show(*answer);
        ++polls;
        last = *answer;
        if (answer->isSettled()) {
            end.answer = *answer;
            break;
        }
    }
    --m_runningLoops;
    co_return end;
}

void SessionModelStore::showModel(const SessionModelApplyResponse& answer, const QString& model)
{
    if (!answer.state) return setState(State::switching(model));
    const QString& s = *answer.state;
    if (s == QLatin1String("queued")) return setState(State::queued(model));
    if (s == QLatin1String("choose")) return setState(State::choose(model));
    if (s == QLatin1String("failed")) {
        if (answer.current && answer.current->label != m_previousLabel) {
            m_previousLabel = answer.current->label;
            Q_EMIT labelChanged();
        }
        return setState(State::switchFailed(model, answer.error));
    }
    if (s == kConfirmed) return;
    setState(State::switching(model));
}

void SessionModelStore::showEffort(const SessionModelApplyResponse& answer, const QString& level)
{
    const QString shown = answer.effortLevel.value_or(level);
    if (!answer.state) return setEffortState(EffortState::applying(shown));
    const QString& s = *answer.state;
    if (s == QLatin1String("queued")) return setEffortState(EffortState::queued(shown));
    if (s == QLatin1String("failed")) {
        if (answer.currentEffort) m_previousEffortLabel = SessionEffort::label(*answer.currentEffort);
        return setEffortState(EffortState::failed(shown, answer.error));
    }
    if (s == kConfirmed) return;
    setEffortState(EffortState::applying(shown));
}

void SessionModelStore::resumeRunningJob(const std::optional<SessionModelApplyResponse>& job,
                                         const SessionConversationTarget& target)
{
    if (!job || !job->isRunning()) return;
    if (job->model) {
        // The job is followed already (a switch of ours, or an earlier load): join it.
        if (m_modelLoopTarget && *m_modelLoopTarget == target) return;
        const QString model = *job->model;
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
                             if (life.isCancelled() || loop.isCancelled()) co_return;
                             m_modelLoopTarget.reset();
                             if (!serves(target)) co_return;
                             if (end.failure) {
                                 setState(State::switchFailed(model, message(end.failure)));
                                 co_return;
                             }
                             if (!end.answer || end.answer->state != kConfirmed) co_return;
                             const QString confirmed = end.answer->current ? end.answer->current->id : model;
                             setState(State::confirmed(confirmed));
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

// ---- Switching the model -----------------------------------------------------------------------

QCoro::Task<void> SessionModelStore::apply(QString modelId)
{
    const CancellationToken life = m_life;
    if (!m_target || isBusy()) co_return;
    const SessionConversationTarget target = *m_target;
    if (m_previousLabel != m_currentLabel) {
        m_previousLabel = m_currentLabel;
        Q_EMIT labelChanged();
    }
    setState(State::switching(modelId));
    setEffortState(EffortState::idle());
    // A new switch supersedes a job that was picked up from a load.
    m_modelLoop.cancel();
    m_modelLoop = CancellationToken();
    m_modelLoopTarget = target;
    const CancellationToken loop = m_modelLoop;

    std::optional<SessionModelApplyResponse> first;
    std::exception_ptr failure;
    try {
        QCoro::Task<SessionModelApplyResponse> post = m_loaders.apply(target, modelId, life);
        first = co_await std::move(post);
    } catch (...) {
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
    if (life.isCancelled() || loop.isCancelled()) co_return;
    m_modelLoopTarget.reset();
    if (!serves(target)) co_return;
    if (end.failure) {
        setState(State::switchFailed(modelId, message(end.failure)));
        co_return;
    }
    if (!end.answer) {
        setState(State::idle());
        co_return;
    }
    if (end.answer->state != kConfirmed) {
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
        QStringList recent{id};
        for (const QString& r : m_catalog->recent)
            if (r != id) recent.append(r);
        updated.recent = recent.mid(0, 10);
        setCatalog(std::move(updated));
    }
    setState(State::confirmed(id));
    QCoro::Task<void> refresh = refreshQuietly(target, id);
    co_await std::move(refresh);
}

// ---- Effort ------------------------------------------------------------------------------------

QCoro::Task<void> SessionModelStore::applyEffort(QString level)
{
    const CancellationToken life = m_life;
    if (!m_target || m_effortState.is(EffortState::Case::applying)) co_return;
    const SessionConversationTarget target = *m_target;
    std::optional<QString> selected;
    if (m_catalog) selected = m_catalog->selectedEffort();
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
    if (end.answer->state != kConfirmed) co_return;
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
    const QStringList restore = m_favorites;
    const bool wasFavorite = restore.contains(modelId);
    QStringList changedList = restore;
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
    if (answer && answer->ok && answer->favorites) {
        setFavorites(*answer->favorites);
        co_return;
    }
    setFavorites(restore);
    if (failure) setFavoriteError(message(failure));
    else setFavoriteError(answer->error.value_or(QStringLiteral("The favourite could not be changed.")));
}

// ---- Fire and forget ---------------------------------------------------------------------------

void SessionModelStore::startLoad(const SessionConversationTarget& target)
{
    OwnedTask::start(this, QStringLiteral("session model load"), [this, target](CancellationToken) -> QCoro::Task<void> {
        QCoro::Task<void> run = load(target);
        co_await std::move(run);
    });
}

void SessionModelStore::startLoadIfNeeded(const SessionConversationTarget& target)
{
    if (serves(target) && m_catalog) return;
    startLoad(target);
}

void SessionModelStore::startApply(const QString& modelId)
{
    OwnedTask::start(this, QStringLiteral("session model switch"), [this, modelId](CancellationToken) -> QCoro::Task<void> {
        QCoro::Task<void> run = apply(modelId);
        co_await std::move(run);
    });
}

void SessionModelStore::startApplyEffort(const QString& level)
{
    OwnedTask::start(this, QStringLiteral("session effort change"), [this, level](CancellationToken) -> QCoro::Task<void> {
        QCoro::Task<void> run = applyEffort(level);
        co_await std::move(run);
    });
}

void SessionModelStore::startToggleFavorite(const QString& modelId)
{
    OwnedTask::start(this, QStringLiteral("model favourite"), [this, modelId](CancellationToken) -> QCoro::Task<void> {
        QCoro::Task<void> run = toggleFavorite(modelId);
        co_await std::move(run);
    });
}

} // namespace tolvane
