#pragma once
// The fleet-wide skills sync status of the Skills page: every machine's
// CLIs and skills files, the reference skill names, whether a load runs, the
// last failure, the outcome line of the last fix and the fixes under way
// (`busy`: a machine id, or machine id "/" CLI key). It loads the status and
// asks the server to fix a machine or one CLI through the CLI management
// client; it paints at once from the settings status cache's skills copy of
// the current account and never writes to the cache. Every failure is kept,
// logged and reported through the error outbox ("skills_status_error").
//
// While its section is shown (`setShown(true)`) it loads, and again every
// 10 s on the injected clock while the load fails with "server_unavailable".
//
// Main thread; each signal fires only on a real change (`busyChanged` on
// every insertion and removal).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/skills/SkillsFixResult.h"
#include "TolvaneKit/networking/harness/HarnessManageAPI.h"

#include <QtCore/QObject>
#include <QtCore/QSet>

#include <optional>

namespace tolvane {

class Clock;
class ErrorOutbox;
class SettingsStatusPrefetch;

class SkillsStatusStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 retryMs = 10'000;

    struct Services {
        SettingsStatusPrefetch* prefetch = nullptr;
        ErrorOutbox* errors = nullptr;
        Clock* clock = nullptr;
    };

    SkillsStatusStore(HarnessManageAPI api, Services services, QObject* parent = nullptr);
    ~SkillsStatusStore() override;

    const QList<SkillsMachineStatus>& machines() const { return m_machines; }
    const QStringList& skillNames() const { return m_skillNames; }
    bool loading() const { return m_loading; }
    const std::optional<HarnessManageError>& error() const { return m_error; }
    const std::optional<QString>& notice() const { return m_notice; }
    const QSet<QString>& busy() const { return m_busy; }
    int loadsDone() const { return m_loadsDone; }

    /// The `busy` key of a fix.
    static QString busyKey(const QString& machine, const std::optional<QString>& cli);

    QCoro::Task<void> load();
    /// `label` names what was fixed in the outcome line.
    QCoro::Task<void> fix(QString machine, QString label, std::optional<QString> cli);

    void setShown(bool shown);
    bool retrying() const { return m_shownTask.has_value(); }

Q_SIGNALS:
    void machinesChanged();
    void skillNamesChanged();
    void loadingChanged();
    void errorChanged();
    void noticeChanged();
    void busyChanged();

private:
    QCoro::Task<void> fail(std::exception_ptr failure);
    QCoro::Task<void> whileShown(CancellationToken token);
    void setMachines(QList<SkillsMachineStatus> machines);
    void setSkillNames(QStringList names);
    void setLoading(bool loading);
    void setError(std::optional<HarnessManageError> error);
    void setNotice(std::optional<QString> notice);

    HarnessManageAPI m_api;
    Services m_services;
    QList<SkillsMachineStatus> m_machines;
    QStringList m_skillNames;
    bool m_loading = false;
    std::optional<HarnessManageError> m_error;
    std::optional<QString> m_notice;
    QSet<QString> m_busy;
    int m_loadsDone = 0;
    std::optional<CancellationToken> m_shownTask;
    /// Cancelled when the store goes: work under way stops touching it.
    CancellationToken m_life;
};

} // namespace tolvane
