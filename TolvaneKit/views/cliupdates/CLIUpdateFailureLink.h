#pragma once
// The last run of the daily CLI update under the automatic-update setting:
// "Never run yet" or "Last run: <time> — <summary>"; when that run reported
// failed updates and names its operation, the line is a link
// ("cli-auto-update-last-run") that loads the operation again and opens the
// "Failed updates" sheet. A failed load shows its text in red, writes one
// log line and sends one report ("cli_auto_update_failure_list_error")
// through the application's throttled error outbox. With `autoOpenFailures`
// the link loads and opens the sheet by itself while shown, once per
// operation id. Main thread.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/cli/CLIUpdateOperation.h"
#include "TolvaneKit/models/cli/UpdateScheduleStatus.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;

namespace tolvane {

class ActivitySpinner;
class ConsoleSecondaryButton;
class ErrorOutbox;

class CLIUpdateFailureLink : public QWidget {
    Q_OBJECT
public:
    CLIUpdateFailureLink(UpdateScheduleStatus status, APIClient client, bool autoOpenFailures, ErrorOutbox* errors,
                         QWidget* parent = nullptr);
    ~CLIUpdateFailureLink() override;

    void setStatus(UpdateScheduleStatus status);
    const UpdateScheduleStatus& status() const { return m_status; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    /// The operation whose sheet is open, if any.
    const std::optional<CLIUpdateOperation>& operation() const { return m_operation; }
    SheetWindow* sheet() const { return m_sheet; }
    /// Whether the last run is shown as a link.
    bool isLink() const;

    /// Loads the last run's operation and opens the sheet (see above).
    QCoro::Task<void> loadFailures(CancellationToken token = CancellationToken::none());

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void startAutomatic();
    void openSheet();

    UpdateScheduleStatus m_status;
    APIClient m_client;
    bool m_autoOpenFailures;
    ErrorOutbox* m_errors;
    std::optional<CLIUpdateOperation> m_operation;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<CancellationToken> m_automatic;
    std::optional<QString> m_automaticFor;
    QPointer<SheetWindow> m_sheet;
    ConsoleSecondaryButton* m_link = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    QLabel* m_line = nullptr;
    QLabel* m_errorLabel = nullptr;
};

} // namespace tolvane
