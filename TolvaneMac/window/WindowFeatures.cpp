#include "TolvaneMac/window/WindowFeatures.h"

#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/arrivals/ArrivalController.h"
#include "TolvaneMac/fleet/FleetSheetController.h"
#include "TolvaneMac/fleetsheets/FleetSheetsController.h"
#include "TolvaneMac/notifications/NotificationReplyController.h"
#include "TolvaneMac/notifications/PendingOpenController.h"
#include "TolvaneMac/pages/PagesController.h"
#include "TolvaneMac/preview/FleetWidgetsPreviewController.h"
#include "TolvaneMac/sessionactions/SessionHandoffController.h"
#include "TolvaneMac/sessionactions/SessionKillController.h"
#include "TolvaneMac/sessionactions/SessionNoticeController.h"
#include "TolvaneMac/sessionmodels/SessionModelsController.h"
#include "TolvaneMac/sidepanel/SidePanelController.h"
#include "TolvaneMac/terminal/AttachEndedNotice.h"
#include "TolvaneMac/window/ComputerLinkHost.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/PushCenter.h"
#include "TolvaneMac/window/SessionSheetsController.h"

namespace tolvane::WindowFeatures {

void join(TolvaneMacApp& app, MainWindowContent& window)
{
    // Alerts and flows first, then the corner's overlays in their stacking
    // order (the banner over the attach-ended notice), then the sheets.
    window.addController(new SessionNoticeController(window, &window));
    window.addController(new SessionKillController(app, window, &window));
    window.addController(new SessionHandoffController(app, window, &window));
    window.addController(new ArrivalController(app, window, &window));
    window.addController(new AttachEndedNotice(app, window, &window));
    window.addController(new SessionSheetsController(app, window, &window));
    window.addController(new FleetSheetsController(app, window, &window));
    window.addController(new FleetSheetController(app, window, &window, window.controller<FleetSheetsController>()));
    window.addController(new SessionModelsController(app, window, &window));
    window.addController(new SidePanelController(app, window, &window));
    window.addController(new PagesController(app, window, &window));
    // The widgets preview window, only when the app was started with its flag.
    if (FleetWidgetsPreviewController::requested(app.arguments()))
        window.addController(new FleetWidgetsPreviewController(app, window, &window));
    window.addController(new ComputerLinkHost(app, window, &window));
    // Last: a pending open selects a tab at once, which every other feature sees.
    window.addController(new PendingOpenController(app.pushCenter(), window, &window));
    window.addController(new NotificationReplyController(app.pushCenter(), app.replySender(), window, &window));
}

} // namespace tolvane::WindowFeatures
