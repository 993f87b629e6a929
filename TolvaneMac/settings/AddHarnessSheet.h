#pragma once
// "Add or manage CLIs" as the desktop presents it from the "CLIs" page: the
// kit's screen over the application's client, clock, error outbox, settings
// status cache and file picker, in a sheet frame "add-harness-sheet" of at
// least 640 x 680 under its own header (the title and "Done"). Its `changed`
// action is the launch task's catalogue refresh; "Open CLI Connections on the
// web" closes the sheet, then opens the server's "/settings/clis/cli-list".
// Main thread.

#include <QtCore/QUrl>

#include <functional>

class QWidget;

namespace tolvane {

class AddHarnessView;
class TolvaneMacApp;

namespace AddHarnessSheet {

inline constexpr int minimumWidth = 640;
inline constexpr int minimumHeight = 680;

/// The web page of the CLIs: the server's origin + "/settings/clis/cli-list".
QUrl webPage(const QUrl& serverBase);
/// The screen alone; `openWeb` is what "Open CLI Connections on the web" does.
AddHarnessView* makeView(TolvaneMacApp& app, std::function<void()> openWeb, QWidget* parent = nullptr);
/// The screen in its sheet frame; the frame's "sheet-done" closes the sheet.
QWidget* makeFrame(TolvaneMacApp& app);
/// The button of the "CLIs" page that presents the sheet over `parent`'s
/// window, or, given `open`, runs it instead (the Settings window's sheet).
QWidget* makeButton(TolvaneMacApp& app, QWidget* parent, std::function<void()> open = {});

} // namespace AddHarnessSheet
} // namespace tolvane
