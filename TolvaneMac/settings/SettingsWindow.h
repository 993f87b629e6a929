#pragma once
// The Settings window as the application shell opens it: for now a small
// stand-in with the one setting the shell relies on, the fleet supervisor
// button, which asks the main window to present the supervisor.

#include <QtWidgets/QWidget>

namespace tolvane {

class DesktopUpdateStore;
class FleetOps;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(FleetOps& ops, DesktopUpdateStore& desktopUpdate, QWidget* parent = nullptr);
};

} // namespace tolvane
