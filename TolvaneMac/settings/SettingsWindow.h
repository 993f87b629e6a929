#pragma once
// The Settings window as the application shell opens it: for now a small
// stand-in with the one setting the shell relies on, the fleet supervisor
// button, which asks the main window to present the supervisor.

#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class AccountProfileStore;
class DesktopUpdateStore;
class FleetOps;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    /// `profile`: the account profile the chat settings read and save (none: not shown).
    /// `clisPage`: makes the "CLIs" page's sheet frame (none: "CLIs…" is not shown).
    SettingsWindow(FleetOps& ops, DesktopUpdateStore& desktopUpdate, QWidget* parent = nullptr,
                   AccountProfileStore* profile = nullptr, std::function<QWidget*()> clisPage = {});
};

} // namespace tolvane
