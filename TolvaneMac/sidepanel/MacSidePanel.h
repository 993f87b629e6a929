#pragma once
// How a session tab of the main window gets its side panel: the body of a
// conversation or remote terminal tab is placed by its `RailHost` (the
// conversation surface's own, else one made for the body), configured with
// the window's client, clock, breadcrumbs and URL opener; files open in the quick
// preview over the tab; helpers open through the window's opener; the
// transcript's "waiting on helpers" capsule opens the Helpers section.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/models/sidepanel/RailRecords.h"
#include "TolvaneKit/networking/APIClient.h"

#include <functional>
#include <memory>

class QWidget;

namespace tolvane {

class Clock;
class CrashLaunchContext;
class RailStore;
class MainWindowTabState;
class TolvaneLinkRouter;
class TolvaneMacApp;
class URLOpener;

namespace MacSidePanel {

struct Services {
    APIClient client;
    Clock* clock = nullptr;
    std::shared_ptr<CrashLaunchContext> breadcrumbs;
    URLOpener* urlOpener = nullptr;
    /// Opens a helper session's tab (none: the kit's default opener).
    std::function<void(const RailHelper&)> openHelper;
    /// The Pages tab's warm-up (none: nothing is warmed).
    std::function<void()> pagesWarmup;
};

/// The window's services: its client, clock and URL opener, the app's
/// breadcrumbs, a helper opener that selects the helper's conversation tab,
/// and, with the window's link router, the warm page web view of its page
/// views for the Pages tab.
Services windowServices(TolvaneMacApp& app, MainWindowTabState* tabs, TolvaneLinkRouter* router = nullptr);
/// The widget that holds `body` with its side panel (the placement).
QWidget* place(QWidget* body, const SessionAccessTarget& target, Services services);
/// The side panel store of a placed body (null when it has none).
RailStore* storeOf(const QWidget* body);


} // namespace MacSidePanel
} // namespace tolvane
