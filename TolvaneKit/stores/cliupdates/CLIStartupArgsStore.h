#pragma once
// The state and work of "Settings for all CLIs": the fleet CLI settings
// document (startup and resume arguments per CLI, the session import switch,
// the daily automatic update), the update schedule's status and "Run now".
//
// A first load that fails leaves the page not loaded, so Save stays off and
// the saved values are safe; a later failed load keeps the last values.
// Save sends every argument trimmed (line breaks kept), the import switch,
// "resumeArgs" always and "cliAutoUpdate" only when it changed, then reads
// the document again. Failures of the areas "load", "save", "schedule" and
// "run" go as reports "cli_settings_<area>_error" through the application's
// throttled error outbox. The owner's edits change only this store until
// Save. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/cli/CliAutoUpdate.h"
#include "TolvaneKit/models/cli/UpdateScheduleStatus.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace tolvane {

class ErrorOutbox;

class CLIStartupArgsStore : public QObject {
    Q_OBJECT
public:
    CLIStartupArgsStore(APIClient client, ErrorOutbox* errors, QObject* parent = nullptr);

    const QMap<QString, QString>& args() const { return m_args; }
    const QMap<QString, QString>& resumeArgs() const { return m_resumeArgs; }
    const QStringList& keys() const { return m_keys; }
    bool importPreexisting() const { return m_importPreexisting; }
    const CliAutoUpdate& autoUpdate() const { return m_autoUpdate; }
    const std::optional<CliAutoUpdate>& savedAutoUpdate() const { return m_savedAutoUpdate; }
    bool loaded() const { return m_loaded; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    const std::optional<QString>& saveNote() const { return m_saveNote; }
    const std::optional<QString>& saveError() const { return m_saveError; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    const std::optional<UpdateScheduleStatus>& schedule() const { return m_schedule; }
    const std::optional<QString>& scheduleError() const { return m_scheduleError; }
    bool runBusy() const { return m_runBusy; }
    const std::optional<QString>& runNote() const { return m_runNote; }
    const std::optional<QString>& runError() const { return m_runError; }
    /// Save is on only while loaded and neither loading nor saving.
    bool canSave() const { return m_loaded && !m_loading && !m_saving; }
    /// "Settings did not load. Saving stays off to protect the saved values."
    /// while nothing has loaded and a load failed.
    std::optional<QString> saveFooter() const;

    // The owner's edits (no signal: the fields already show them).
    void setArg(const QString& key, const QString& value) { m_args.insert(key, value); }
    void setResumeArg(const QString& key, const QString& value) { m_resumeArgs.insert(key, value); }
    void setImportPreexisting(bool on) { m_importPreexisting = on; }
    void setAutoUpdate(const CliAutoUpdate& value) { m_autoUpdate = value; }

    QCoro::Task<void> load(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> save(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> runNow(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> loadSchedule(CancellationToken token = CancellationToken::none());

Q_SIGNALS:
    /// The fields were read from the server again.
    void documentChanged();
    /// Flags, notes, errors or the schedule changed.
    void stateChanged();

private:
    friend struct CLIStartupArgsFlows;

    APIClient m_client;
    ErrorOutbox* m_errors;
    QMap<QString, QString> m_args;
    QMap<QString, QString> m_resumeArgs;
    QStringList m_keys;
    bool m_importPreexisting = true;
    CliAutoUpdate m_autoUpdate;
    std::optional<CliAutoUpdate> m_savedAutoUpdate;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_saving = false;
    std::optional<QString> m_saveNote;
    std::optional<QString> m_saveError;
    std::optional<QString> m_loadError;
    std::optional<UpdateScheduleStatus> m_schedule;
    std::optional<QString> m_scheduleError;
    bool m_runBusy = false;
    std::optional<QString> m_runNote;
    std::optional<QString> m_runError;
};

} // namespace tolvane
