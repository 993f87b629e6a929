/*
 * Holds the parts of the store that the loading and changing code share: setup and shutdown, the
 * texts shown to the owner, and the setters through which most fields are written. The setters
 * store the value first and signal afterwards, so a listener reads the new value. Status texts are
 * not stored but worked out on each call from the state, the catalog and the remembered previous
 * labels. The `start` methods wrap the coroutines in owned tasks for callers that do not await
 * them.
 */
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/sessionmodels/SessionEffort.h"
#include "TolvaneKit/networking/APIError.h"

namespace tolvane {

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
    // The job loops wait and poll on these tokens, so cancelling them ends a pause or request
    // early.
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

// Rethrows the stored exception to sort it by type. An HTTP error whose detail contains
// "session_working" gets the friendlier text; a null pointer or an unknown type gets the general
// one.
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

// For refusals that arrive as a normal answer: a known code wins over the server's text, and the
// general text is the last resort.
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
    // Queued, choose and the finished states are not busy, so in those the owner may pick another
    // model or dismiss the status.
    return m_state.is(State::Case::switching) || m_state.is(State::Case::loading);
}

QString SessionModelStore::label(const QString& modelId) const
{
    if (m_catalog)
        for (const SessionModelGroup& group : m_catalog->groups)
            for (const SessionModelOption& option : group.models)
                if (option.id == modelId) return option.label;
    // With no catalog, or a model it does not list, the id itself is shown.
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
    // With a as the previous label, b as the model and "Busy" as the reason, this reads: Could not
    // switch to b — still on a. Busy.
    case C::switchFailed: {
        QString text = QStringLiteral("Could not switch to ") + label(m_state.model) + QStringLiteral(" \u2014 still on ") +
                       m_previousLabel.value_or(QStringLiteral("the current model"));
        if (m_state.reason) text += QStringLiteral(". ") + *m_state.reason;
        return text;
    }
    case C::picker: return QStringLiteral("Choose the model in the prompt below.");
    // These states have no switch text. They are listed instead of using a default, so a compiler
    // can warn when a new state is not handled.
    case C::error:
    case C::idle:
    case C::loading: break;
    }
    return std::nullopt;
}

std::optional<QString> SessionModelStore::effortStatusText() const
{
    using C = EffortState::Case;
    // This local hides the member function `label`, which looks up models; effort levels have
    // their own lookup.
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
    // An effort equal to the default gets no chip. With default "medium", "high" shows a chip and
    // "medium" does not; with no known default, any effort shows one.
    if (m_catalog->effortDefault && *m_catalog->effortDefault == *m_catalog->effort) return std::nullopt;
    return SessionEffort::label(*m_catalog->effort);
}

// ---- Field writes ----------------------------------------------------------------------------

void SessionModelStore::setCatalog(std::optional<SessionModelCatalog> catalog)
{
    // Unlike the other setters this one does not compare, so every call signals, even for an equal
    // catalog.
    m_catalog = std::move(catalog);
    Q_EMIT catalogChanged();
    Q_EMIT changed();
}

void SessionModelStore::setState(State state)
{
    // Polling often reports the same state again; this test keeps such repeats from signalling.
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
    // The error has no signal of its own and shares the one for the favourites.
    Q_EMIT favoritesChanged();
    Q_EMIT changed();
}

void SessionModelStore::dismissStatus()
{
    // Clearing a running load or switch would make `isBusy` false and let `apply` start a second
    // switch beside it.
    if (isBusy()) return;
    setState(State::idle());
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
    // The same test as in `loadIfNeeded`, made here so that no task is started when the catalog is
    // already held.
    if (serves(target) && m_catalog) return;
    startLoad(target);
}

void SessionModelStore::startApply(const QString& modelId)
{
    // The id is captured by value because the caller's reference may end before the task does. A
    // call made while busy starts a task that returns at once, since the guard sits in `apply`.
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
