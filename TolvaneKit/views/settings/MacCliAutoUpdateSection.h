#pragma once
// "Automatic updates" on the CLIs page: the daily update switch and "Run at"
// (24 hours, 12:00 AM … 11:00 PM, search ids 0–23) over the updates store,
// which saves each change when it differs from the saved value; the help; the
// server's schedule (the last run with its failed updates, the next run);
// "Run now" ("Starting…" while it runs); and the results:
// - the schedule is read when the section is first shown and again each time
//   the saved setting changes; a failed read keeps the status shown and,
//   with none, says "Schedule status unavailable: " and why;
// - "Run now" says "Update started", or "An update is already running" when
//   the server reuses a run or answers 409, or "Run now failed: " and why,
//   then reads the schedule again;
// - a failed read or run writes one log line and sends one report
//   ("cli_auto_update_schedule_error", "cli_auto_update_run_error") through
//   the application's throttled error outbox.
// Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/cli/UpdateScheduleStatus.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class AccentSwitch;
class ActivitySpinner;
class CLIUpdateFailureLink;
class CLIUpdatesStore;
class ConsolePrimaryButton;
class DesignLabel;
class ErrorOutbox;
template <class Value> class FilterablePickerRow;

class MacCliAutoUpdateSection : public QWidget {
    Q_OBJECT
public:
    struct Options {
        APIClient client;
        ErrorOutbox* errors = nullptr;
        bool embedded = true;
        std::optional<QString> highlightedSetting;
        std::optional<QString> initialPresentation;
    };

    static QString title() { return QStringLiteral("Automatic updates"); }

    MacCliAutoUpdateSection(CLIUpdatesStore* updates, Options options, QWidget* parent = nullptr);
    ~MacCliAutoUpdateSection() override;

    const std::optional<UpdateScheduleStatus>& status() const { return m_status; }
    const std::optional<QString>& statusError() const { return m_statusError; }
    bool runBusy() const { return m_runBusy; }
    const std::optional<QString>& runNote() const { return m_runNote; }
    const std::optional<QString>& runError() const { return m_runError; }

    AccentSwitch* toggle() const { return m_switch; }
    FilterablePickerRow<qint64>* hourPicker() const { return m_hour; }
    ConsolePrimaryButton* runButton() const { return m_run; }

    QCoro::Task<void> loadStatus(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> runNow(CancellationToken token = CancellationToken::none());

Q_SIGNALS:
    /// The status, a note or an error changed, or a run started or ended.
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void reloadStatus();
    void report(const QString& area, const QString& description);

    QPointer<CLIUpdatesStore> m_updates;
    Options m_options;
    std::optional<UpdateScheduleStatus> m_status;
    std::optional<QString> m_statusError;
    bool m_runBusy = false;
    std::optional<QString> m_runNote;
    std::optional<QString> m_runError;
    bool m_shownOnce = false;
    std::optional<CancellationToken> m_statusTask;

    AccentSwitch* m_switch = nullptr;
    FilterablePickerRow<qint64>* m_hour = nullptr;
    QVBoxLayout* m_statusBox = nullptr;
    CLIUpdateFailureLink* m_link = nullptr;
    DesignLabel* m_nextRun = nullptr;
    DesignLabel* m_statusLine = nullptr;
    ConsolePrimaryButton* m_run = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    DesignLabel* m_saving = nullptr;
    DesignLabel* m_saveError = nullptr;
    DesignLabel* m_note = nullptr;
    DesignLabel* m_error = nullptr;
};

} // namespace tolvane
