#pragma once
// The Settings window as the application shell opens it: for now a small
// stand-in with the one setting the shell relies on, the fleet supervisor
// button, which asks the main window to present the supervisor.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/computer/ComputerClient.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace tolvane {

class AccountProfileStore;
class Clock;
class ComputerKeepWarmSetting;
class ContinuityHistoryView;
class LiveContinuityStore;
class DesktopUpdateStore;
class FleetOps;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    /// `profile`: the account profile the chat settings read and save (none: not shown).
    /// `makeClient`: a client for the configured server; with it the
    /// window offers "Restore history" (its own continuity store reads it).
    /// `clisPage`: makes the "CLIs" page's sheet frame (none: "CLIs…" is not shown).
    SettingsWindow(FleetOps& ops, DesktopUpdateStore& desktopUpdate, QWidget* parent = nullptr,
                   AccountProfileStore* profile = nullptr, std::function<APIClient()> makeClient = {},
                   Clock* clock = nullptr, std::function<QWidget*()> clisPage = {});

    /// Adds "Notifications…" ("settings-notifications"), which opens the page
    /// that `page` makes (a sheet frame with "sheet-done") in a sheet.
    void setNotificationsPage(std::function<QWidget*()> page);
    /// The "Models" section ("settings-models"), made on first use before the
    /// chat settings; its layout takes the model settings (the subscriptions
    /// card, the hosted model provider).
    QVBoxLayout* modelsSection();

    /// Adds the "Computer" section: "Keep Computer 1 running" over `client`
    /// (the row reads the setting whenever the window is shown).
    void addComputerSection(ComputerClient client);
    ComputerKeepWarmSetting* computerKeepWarm() const { return m_keepWarm; }

    /// Adds "Pages" ("settings-pages"), which opens the pages list that
    /// `page` makes in a 560 x 600 sheet with "Done".
    void setPagesPage(std::function<QWidget*()> page);

    /// Opens (or raises) the restore history.
    void showRestoreHistory();
    ContinuityHistoryView* restoreHistory() const;

private:
    LiveContinuityStore* m_continuity = nullptr;
    QPointer<QWidget> m_history;
    QVBoxLayout* m_models = nullptr;
    ComputerKeepWarmSetting* m_keepWarm = nullptr;
};

} // namespace tolvane
