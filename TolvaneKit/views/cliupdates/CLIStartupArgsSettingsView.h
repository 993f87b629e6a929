#pragma once
// "Settings for all CLIs": the startup and resume arguments of every CLI the
// server reports, the session import switch, the daily automatic update
// (switch, "Run at" hour, the last run with its failed-updates link, the
// next run, "Run now") and Save. A view over `CLIStartupArgsStore`, which it
// makes; it loads each time it is shown (cancelled when hidden), while
// "Try again", "Run now" and "Save" run in tasks of the application's that
// finish even when the page closes. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QAbstractButton;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class AccentSwitch;
class ActivitySpinner;
class CLIStartupArgsStore;
class CLIUpdateFailureLink;
class ErrorOutbox;
template <class Value> class FilterablePickerRow;

class CLIStartupArgsSettingsView : public QWidget {
    Q_OBJECT
public:
    CLIStartupArgsSettingsView(APIClient client, ErrorOutbox* errors, QWidget* parent = nullptr);
    ~CLIStartupArgsSettingsView() override;

    CLIStartupArgsStore* store() const { return m_store; }
    QLineEdit* startupField(const QString& key) const { return m_startup.value(key); }
    QLineEdit* resumeField(const QString& key) const { return m_resume.value(key); }
    QAbstractButton* saveButton() const { return m_save; }
    QAbstractButton* runNowButton() const { return m_runNow; }
    CLIUpdateFailureLink* failureLink() const { return m_link; }
    FilterablePickerRow<qint64>* hourPicker() const { return m_hour; }
    /// "12:00 AM" … "11:00 PM".
    static QString hourTitle(qint64 hour);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildFields();
    void updateState();
    void startOwned(const QString& what, std::function<QCoro::Task<void>(CLIStartupArgsStore*, CancellationToken)> work);

    APIClient m_client;
    CLIStartupArgsStore* m_store;
    ErrorOutbox* m_errors;
    std::optional<CancellationToken> m_appearLoad;
    QWidget* m_loadProblem = nullptr;
    QLabel* m_loadError = nullptr;
    QWidget* m_startupBox = nullptr;
    QVBoxLayout* m_startupRows = nullptr;
    QWidget* m_resumeBox = nullptr;
    QVBoxLayout* m_resumeRows = nullptr;
    QLabel* m_noCLIs = nullptr;
    QHash<QString, QLineEdit*> m_startup;
    QHash<QString, QLineEdit*> m_resume;
    AccentSwitch* m_import = nullptr;
    AccentSwitch* m_auto = nullptr;
    FilterablePickerRow<qint64>* m_hour = nullptr;
    QWidget* m_scheduleBox = nullptr;
    QVBoxLayout* m_scheduleLayout = nullptr;
    CLIUpdateFailureLink* m_link = nullptr;
    QLabel* m_scheduleError = nullptr;
    QLabel* m_nextRun = nullptr;
    QAbstractButton* m_runNow = nullptr;
    QLabel* m_runNote = nullptr;
    QLabel* m_runError = nullptr;
    QAbstractButton* m_save = nullptr;
    ActivitySpinner* m_saving = nullptr;
    QLabel* m_saveNote = nullptr;
    QLabel* m_saveError = nullptr;
    QLabel* m_saveFooter = nullptr;
    bool m_filling = false;
};

} // namespace tolvane
