#pragma once
// The Notifications page as the desktop shows it from Settings: the kit's
// page over the application's client and clock, with "Notifications on this
// Mac" under the channels, in a sheet frame "notification-settings-sheet"
// with "Done". Main thread.

class QWidget;

namespace tolvane {

class NotificationSettingsView;
class TolvaneMacApp;

namespace NotificationsSettingsPage {

NotificationSettingsView* makeView(TolvaneMacApp& app, QWidget* parent = nullptr);
/// The page in a sheet frame whose "sheet-done" button closes the sheet.
QWidget* makeFrame(TolvaneMacApp& app);

} // namespace NotificationsSettingsPage
} // namespace tolvane
