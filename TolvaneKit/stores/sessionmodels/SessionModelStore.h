#pragma once
// The model and effort of one running session at a time: the session's model
// catalogue from the home server, the label of the model it runs now, the
// owner's favourite models of its CLI, and the progress of a model or effort
// switch. A switch is a job on the server: `apply` posts it, shows the first
// answer, then polls the job's status once per `pollIntervalMs` (on the
// injected clock) until it is "confirmed" or "failed", the job is gone, or
// `pollAttempts` polls passed without an answer. A catalogue that shows a
// job still running makes the store follow it.
//
// Main thread only; never throws. Rules kept beyond the plain protocol:
// - One follow loop per job: a load that finds the job already followed
//   joins it instead of starting a second loop; a new switch supersedes a
//   picked-up loop. A picked-up loop, and an effort loop, stop when the store
//   serves another session or goes away (no polling for 30 minutes after).
// - A result for a session the store no longer serves changes nothing (a
//   switch whose target changed does not write over the new session's state).
// - A failed favourite change puts the old list back with its error; a failed
//   switch keeps the catalogue and names the model still in force.
// Views call the `start...` forms, which run the operation as a task tied to
// this store; tests may await the coroutine forms.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/sessionmodels/SessionModelAnswers.h"
#include "TolvaneKit/models/sessionmodels/SessionModelCatalog.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class SessionModelStore : public QObject {
    Q_OBJECT
public:
    /// The model switch and loading state.
    struct State {
        enum class Case { queued, switching, choose, confirmed, switchFailed, error, idle, loading, picker };
        Case kind = Case::idle;
        /// The model id of queued ... switchFailed.
        QString model;
        /// switchFailed: the optional reason.
        std::optional<QString> reason;
        /// error: the text.
        QString message;

        static State idle() { return {}; }
        static State loading() { return {Case::loading, {}, {}, {}}; }
        static State picker() { return {Case::picker, {}, {}, {}}; }
        static State queued(QString m) { return {Case::queued, std::move(m), {}, {}}; }
        static State switching(QString m) { return {Case::switching, std::move(m), {}, {}}; }
        static State choose(QString m) { return {Case::choose, std::move(m), {}, {}}; }
        static State confirmed(QString m) { return {Case::confirmed, std::move(m), {}, {}}; }
        static State switchFailed(QString m, std::optional<QString> r) { return {Case::switchFailed, std::move(m), std::move(r), {}}; }
        static State error(QString text) { return {Case::error, {}, {}, std::move(text)}; }
        bool is(Case c) const { return kind == c; }
        bool operator==(const State&) const = default;
    };

    /// The effort change state; every case but idle carries its level.
    struct EffortState {
        enum class Case { queued, applying, applied, failed, idle };
        Case kind = Case::idle;
        QString level;
        std::optional<QString> reason;

        static EffortState idle() { return {}; }
        static EffortState queued(QString l) { return {Case::queued, std::move(l), {}}; }
        static EffortState applying(QString l) { return {Case::applying, std::move(l), {}}; }
        static EffortState applied(QString l) { return {Case::applied, std::move(l), {}}; }
        static EffortState failed(QString l, std::optional<QString> r) { return {Case::failed, std::move(l), std::move(r)}; }
        bool is(Case c) const { return kind == c; }
        bool operator==(const EffortState&) const = default;
    };

    /// The five server calls; each throws the request's error.
    struct Loaders {
        std::function<QCoro::Task<SessionModelCatalog>(SessionConversationTarget, CancellationToken)> fetch;
        std::function<QCoro::Task<SessionModelApplyResponse>(SessionConversationTarget, QString, CancellationToken)> apply;
        std::function<QCoro::Task<SessionModelApplyResponse>(SessionConversationTarget, CancellationToken)> status;
        std::function<QCoro::Task<SessionModelFavoriteResponse>(SessionConversationTarget, QString, bool, CancellationToken)> favorite;
        std::function<QCoro::Task<SessionModelApplyResponse>(SessionConversationTarget, QString, CancellationToken)> applyEffort;

        /// Over the session model routes of `client`.
        static Loaders live(APIClient client);
    };

    static constexpr qint64 defaultPollIntervalMs = 1000;
    static constexpr int defaultPollAttempts = 1800;

    SessionModelStore(Loaders loaders, Clock* clock, qint64 pollIntervalMs = defaultPollIntervalMs,
                      int pollAttempts = defaultPollAttempts, QObject* parent = nullptr);
    ~SessionModelStore() override;

    const std::optional<SessionModelCatalog>& catalog() const { return m_catalog; }
    const State& state() const { return m_state; }
    const EffortState& effortState() const { return m_effortState; }
    const std::optional<QString>& currentLabel() const { return m_currentLabel; }
    const std::optional<QString>& previousLabel() const { return m_previousLabel; }
    const std::optional<QString>& previousEffortLabel() const { return m_previousEffortLabel; }
    const QStringList& favorites() const { return m_favorites; }
    const std::optional<QString>& favoriteError() const { return m_favoriteError; }
    const std::optional<SessionConversationTarget>& target() const { return m_target; }
    Clock* clock() const { return m_clock; }

    /// The catalogue's recent ids (none without a catalogue).
    QStringList recent() const;
    /// switching or loading.
    bool isBusy() const;
    /// The label of the first option with this id; the id itself otherwise.
    QString label(const QString& modelId) const;
    std::optional<QString> switchStatusText() const;
    std::optional<QString> effortStatusText() const;
    std::optional<QString> failedSwitchModel() const;
    std::optional<QString> failedEffortLevel() const;
    /// The effort's label when the session runs at a level other than the default.
    std::optional<QString> effortChipLabel() const;
    /// Follow loops running now (a picked-up or started switch, an effort change).
    int runningLoops() const { return m_runningLoops; }

    QCoro::Task<void> load(SessionConversationTarget target);
    QCoro::Task<void> loadIfNeeded(SessionConversationTarget target);
    QCoro::Task<void> apply(QString modelId);
    QCoro::Task<void> applyEffort(QString level);
    QCoro::Task<void> toggleFavorite(QString modelId);

    void startLoad(const SessionConversationTarget& target);
    void startLoadIfNeeded(const SessionConversationTarget& target);
    void startApply(const QString& modelId);
    void startApplyEffort(const QString& level);
    void startToggleFavorite(const QString& modelId);

    /// Callers may set the state (the chip clears a confirmed switch).
    void setState(State state);
    /// Back to idle unless a switch or a load runs.
    void dismissStatus();

    static QString workingMessage();
    static QString noAnswerMessage();
    static QString notChangedMessage();
    /// "session_working" in an HTTP failure's body, else the error's own text.
    static QString message(const std::exception_ptr& error);
    /// For a refused answer.
    static QString message(const std::optional<QString>& code, const std::optional<QString>& text);

Q_SIGNALS:
    /// Any observable field changed.
    void changed();
    void catalogChanged();
    void stateChanged();
    void effortStateChanged();
    void favoritesChanged();
    void labelChanged();

private:
    using Show = std::function<void(const SessionModelApplyResponse&)>;
    struct FollowEnd {
        std::optional<SessionModelApplyResponse> answer;
        std::exception_ptr failure;
    };

    QCoro::Task<FollowEnd> follow(SessionModelApplyResponse first, SessionConversationTarget target, Show show,
                                  CancellationToken token);
    QCoro::Task<void> refreshQuietly(SessionConversationTarget target, std::optional<QString> expecting);
    void resumeRunningJob(const std::optional<SessionModelApplyResponse>& job, const SessionConversationTarget& target);
    void showModel(const SessionModelApplyResponse& answer, const QString& model);
    void showEffort(const SessionModelApplyResponse& answer, const QString& level);
    bool serves(const SessionConversationTarget& target) const { return m_target && *m_target == target; }

    void setCatalog(std::optional<SessionModelCatalog> catalog);
    void setEffortState(EffortState state);
    void setCurrentLabel(std::optional<QString> label);
    void setFavorites(QStringList favorites);
    void setFavoriteError(std::optional<QString> error);

    Loaders m_loaders;
    Clock* m_clock;
    qint64 m_pollIntervalMs;
    int m_pollAttempts;
    CancellationToken m_life;
    /// The model job being followed (a started or a picked-up one) and its target.
    CancellationToken m_modelLoop;
    std::optional<SessionConversationTarget> m_modelLoopTarget;
    CancellationToken m_effortLoop;
    int m_runningLoops = 0;

    std::optional<SessionModelCatalog> m_catalog;
    State m_state;
    EffortState m_effortState;
    std::optional<QString> m_currentLabel;
    std::optional<QString> m_previousLabel;
    std::optional<QString> m_previousEffortLabel;
    QStringList m_favorites;
    std::optional<QString> m_favoriteError;
    std::optional<SessionConversationTarget> m_target;
};

} // namespace tolvane
