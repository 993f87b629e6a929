/*
 * Creates the saved-answers toast on the host's sheet parent, provided that the window's link
 * router offers a pages environment with a source of sent pages.
 */
#include "TolvaneMac/pages/PagesController.h"

#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/pages/PageSentToast.h"
#include "TolvaneKit/views/pages/PagesEnvironment.h"
#include "TolvaneMac/window/WindowHost.h"

namespace tolvane {

PagesController::PagesController(TolvaneMacApp&, WindowHost& host, QObject* parent)
    : QObject(parent)
{
    TolvaneLinkRouter* router = host.linkRouter();
    const PagesEnvironment* pages = router ? router->pages() : nullptr;
    // Without that source, toast() stays null, so callers must test it.
    if (!pages || !pages->sent) return;
    m_toast = new PageSentToast(pages->sent, host.sheetParent());
}

} // namespace tolvane
