#pragma once
// The automatic-update controls under the CLI updates card: the switch
// "Update all CLIs automatically every day", the hour ("Run at", Eastern
// time) and the store's saving spinner, "Saved." or error. Every change is
// written to the store and saved at once when it differs from the saved
// value; both controls are off until the setting has loaded. Main thread.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QComboBox;
class QLabel;

namespace tolvane {

class AccentSwitch;
class ActivitySpinner;
class CLIUpdatesStore;

class CLIAutoUpdateControls : public QWidget {
    Q_OBJECT
public:
    explicit CLIAutoUpdateControls(CLIUpdatesStore* store, QWidget* parent = nullptr);

    AccentSwitch* toggle() const { return m_switch; }
    QComboBox* hourPicker() const { return m_hour; }
    QLabel* status() const { return m_status; }

private:
    void refresh();
    void edited();

    QPointer<CLIUpdatesStore> m_store;
    AccentSwitch* m_switch = nullptr;
    QComboBox* m_hour = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    QLabel* m_status = nullptr;
    bool m_refreshing = false;
};

} // namespace tolvane
