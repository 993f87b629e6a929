#pragma once
// The state behind the Skills page: the fleet's skills in the server's
// order, the fleet skills status, whether a load runs, what is in progress
// (`busyName`: a skill's name, "preview" or "install"), the last failure and
// success line, and the skills whose last update check found a newer
// version. It loads, turns a skill on or off, checks for and applies an
// update, removes, previews a link and installs a preview; every failure is
// shown with its operation's prefix, logged and reported through the error
// outbox ("skills_manager_error"). Fresh lists are recorded into the settings
// status cache, whose copy of the current account it paints from at once.
//
// While the page is shown (`setShown(true)`) it loads, and again every 10 s
// on the injected clock for as long as the load fails with
// "server_unavailable"; hiding the page stops that.
//
// Main thread; each signal fires only when its value really changes
// (`updateAvailableChanged` on every insertion and removal).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/skills/SkillWhere.h"
#include "TolvaneKit/networking/harness/HarnessManageAPI.h"
#include "TolvaneKit/networking/skills/SkillsAPI.h"

#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;
class ErrorOutbox;
class SettingsStatusPrefetch;

class SkillsStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 retryMs = 10'000;

    struct Services {
        SettingsStatusPrefetch* prefetch = nullptr;
        ErrorOutbox* errors = nullptr;
        Clock* clock = nullptr;
        /// Machine id -> short name (default: the machine registry's).
        std::function<QHash<QString, QString>()> shortNames;
    };

    /// Sends on a URL session of its own.
    SkillsStore(APIClient client, Services services, QObject* parent = nullptr);
    ~SkillsStore() override;

    const QList<Skill>& skills() const { return m_skills; }
    const std::optional<SkillsStatusResponse>& status() const { return m_status; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& busyName() const { return m_busyName; }
    const std::optional<SkillsAPIError>& error() const { return m_error; }
    const std::optional<QString>& statusError() const { return m_statusError; }
    const std::optional<QString>& notice() const { return m_notice; }
    const QSet<QString>& updateAvailable() const { return m_updateAvailable; }
    const SkillsAPI& api() const { return m_api; }
    /// Loads finished (tests and the retry).
    int loadsDone() const { return m_loadsDone; }

    std::optional<Skill> skill(const QString& name) const;
    QList<SkillWhereRow> whereRows(const QString& name) const;

    QCoro::Task<void> load();
    QCoro::Task<void> setEnabled(Skill skill, bool enabled);
    QCoro::Task<void> checkForUpdate(Skill skill);
    QCoro::Task<void> update(Skill skill);
    QCoro::Task<void> remove(Skill skill);
    QCoro::Task<std::optional<SkillPreview>> preview(QString url);
    QCoro::Task<std::optional<Skill>> install(SkillPreview preview);
    void clearNotice() { setNotice(std::nullopt); }

    /// The page came on screen (load, retrying while the server is not
    /// answering) or left it (the retry stops).
    void setShown(bool shown);
    bool retrying() const { return m_shownTask.has_value(); }

Q_SIGNALS:
    void skillsChanged();
    void statusChanged();
    void loadingChanged();
    void busyNameChanged();
    void errorChanged();
    void statusErrorChanged();
    void noticeChanged();
    void updateAvailableChanged();

private:
    QCoro::Task<void> fail(std::exception_ptr failure, QString prefix);
    /// A row action on `name`: busy while it runs, the notice cleared first,
    /// a failure shown as `failurePrefix` + name + ": " + the error.
    QCoro::Task<void> runSkillAction(QString name, QString failurePrefix,
                                     std::function<QCoro::Task<void>(CancellationToken)> action);
    QCoro::Task<void> report(QString text);
    QCoro::Task<void> whileShown(CancellationToken token);
    void setSkills(QList<Skill> skills);
    void setStatus(std::optional<SkillsStatusResponse> status);
    void setLoading(bool loading);
    void setBusyName(std::optional<QString> name);
    void setError(std::optional<SkillsAPIError> error);
    void setStatusError(std::optional<QString> text);
    void setNotice(std::optional<QString> notice);
    void insertUpdate(const QString& name);
    void removeUpdate(const QString& name);

    Services m_services;
    URLSession* m_session;
    SkillsAPI m_api;
    HarnessManageAPI m_statusAPI;
    QList<Skill> m_skills;
    std::optional<SkillsStatusResponse> m_status;
    bool m_loading = false;
    std::optional<QString> m_busyName;
    std::optional<SkillsAPIError> m_error;
    std::optional<QString> m_statusError;
    std::optional<QString> m_notice;
    QSet<QString> m_updateAvailable;
    int m_loadsDone = 0;
    std::optional<CancellationToken> m_shownTask;
    /// Cancelled when the store goes: work under way stops touching it.
    CancellationToken m_life;
};

} // namespace tolvane
