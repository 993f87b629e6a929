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
/// "Show new-session notices on this Mac" ("ntf-device-arrivals"), kept under
/// "notifySessionStartsElsewhere" (default on), with its note; the row is
/// "ntf-device-arrivals-row".
QWidget* deviceArrivalsRow(QWidget* parent = nullptr);

} // namespace NotificationsSettingsPage
} // namespace tolvane
