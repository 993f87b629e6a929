#pragma once
// The "CLIs" page as the desktop shows it from Settings: the kit's sign-in
// page (list layout, no open target) over the application's client, clock,
// error outbox, settings status cache and platform links and clipboard, in a
// sheet frame "cli-settings-sheet" with "Done". Main thread.

#include <functional>

class QWidget;

namespace tolvane {

class CLISignInSettingsView;
class TolvaneMacApp;

namespace CLISettingsPage {

/// The page alone. `openAddHarness`, when given, is what "Add or manage
/// CLIs" does (the Settings window's sheet); otherwise it presents its own.
CLISignInSettingsView* makeView(TolvaneMacApp& app, QWidget* parent = nullptr, std::function<void()> openAddHarness = {});
/// The page in a scroll area of its own (the Settings window's "CLIs" sheet).
QWidget* makeScrollingView(TolvaneMacApp& app, std::function<void()> openAddHarness);
/// The page in a sheet frame whose "sheet-done" button closes the sheet.
QWidget* makeFrame(TolvaneMacApp& app);
/// The "Subscriptions" card of the Settings window's "Models" section: the
/// subscriptions client on a URL session of its own, polls every 3 s.
QWidget* makeSubscriptionsCard(TolvaneMacApp& app);

} // namespace CLISettingsPage
} // namespace tolvane
