#pragma once
// The restart settings of the "After a restart" tab, over the window's CLI
// settings store: "Restore sessions after restarts", the reopen picker
// ("Reopen sessions after a restart", four choices), its help line, a busy
// line while loading, the store's error in red and "Save restart settings"
// (off while loading, saving or before a load). Editing changes only the
// store; the button saves. Main thread.

#include <QtWidgets/QFrame>

class QLabel;
class QPushButton;

namespace tolvane {

class AccentSwitch;
class SettingsStore;

class SettingsRestartPane : public QFrame {
    Q_OBJECT
public:
    explicit SettingsRestartPane(SettingsStore& store, QWidget* parent = nullptr);

    QPushButton* saveButton() const { return m_save; }

private:
    void sync();

    SettingsStore& m_store;
    AccentSwitch* m_restore = nullptr;
    QWidget* m_picker = nullptr;
    QLabel* m_busy = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace tolvane
