#pragma once
// "Notifications on this Mac" ("mac-notify-enabled"): switches the desktop
// notifier of the server's feed. Under it the permission as the desktop's
// notification service gives it ("mac-notify-status": "Checking…",
// "Allowed" in green, "Off in System Settings" without a service) and the
// last failure of the notifier, else of the notification centre
// ("mac-notify-error", red). This desktop never asks for a permission and
// has no settings pane to open, so the row offers no button. The switch
// reads the preference once, when the row is made; the permission is read
// again whenever the row is shown.

#include <QtWidgets/QWidget>

class QLabel;

namespace tolvane {

class AccentSwitch;
class MacLocalNotifier;
class PushCenter;

class MacLocalNotificationsRow : public QWidget {
    Q_OBJECT
public:
    MacLocalNotificationsRow(PushCenter& center, MacLocalNotifier& notifier, QWidget* parent = nullptr);

    AccentSwitch* control() const { return m_switch; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();

    PushCenter& m_center;
    MacLocalNotifier& m_notifier;
    AccentSwitch* m_switch = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace tolvane
