#pragma once
// One machine's card on the "Machine icons & names" page: the header (icon,
// display name, edit button, status pill), the note, the reconnect block of
// an unreachable machine, the controls ("Fix connection", disconnect,
// remove; a column while one of its confirmations is open, else a row) with
// the repair message line, the name and icon editor, and the CLI rescan
// section. It reads everything from its page and is refreshed by it; pieces
// that come and go are made and dropped as the page's state says.

#include <QtWidgets/QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class MachineCLIScanSection;
class MachineDisconnectControl;
class MachineDisplayEditSection;
class MachineDisplayIcon;
class MachineDisplaySettingsView;
class MachineOfflineReconnect;
class MachineRemovalControl;

class MachineDisplayCard : public QWidget {
    Q_OBJECT
public:
    MachineDisplayCard(QString machine, MachineDisplaySettingsView* page, QWidget* parent);

    const QString& machine() const { return m_machine; }
    void refresh();

    MachineDisconnectControl* disconnectControl() const { return m_disconnect; }
    MachineRemovalControl* removalControl() const { return m_removal; }
    MachineOfflineReconnect* reconnect() const { return m_reconnect; }
    MachineDisplayEditSection* editor() const { return m_editor; }

private:
    void refreshControls(bool hasControls);
    void refreshEditor();

    QString m_machine;
    MachineDisplaySettingsView* m_page;
    QVBoxLayout* m_column;
    MachineDisplayIcon* m_icon;
    QLabel* m_name;
    QPushButton* m_edit;
    QLabel* m_pill;
    QLabel* m_note;
    MachineOfflineReconnect* m_reconnect = nullptr;
    QWidget* m_controls = nullptr;
    QString m_controlsName;
    QBoxLayout* m_controlsLayout = nullptr;
    QPushButton* m_fix = nullptr;
    MachineDisconnectControl* m_disconnect = nullptr;
    MachineRemovalControl* m_removal = nullptr;
    QWidget* m_messageRow = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_editorBox = nullptr;
    MachineDisplayEditSection* m_editor = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    MachineCLIScanSection* m_scan = nullptr;
};

} // namespace tolvane
