#pragma once
// The features that join the main window, in one list: each is a controller
// made from the application and the window's `WindowHost`, kept by the
// window (`MainWindowContent::controller<T>()` finds it). A new feature adds
// its line here; see "How a feature joins the window" in docs/architecture.md.

namespace tolvane {

class MainWindowContent;
class TolvaneMacApp;

namespace WindowFeatures {

/// Makes every feature controller of `window`, in the order they join.
void join(TolvaneMacApp& app, MainWindowContent& window);

} // namespace WindowFeatures
} // namespace tolvane
