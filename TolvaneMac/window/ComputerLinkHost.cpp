/*
 * Turns a pending Computer link into a sheet over the main window. Several triggers lead to
 * takeLink, which tests the conditions afresh, so one that comes too early leaves the request
 * waiting for the next. A slot that passes goes to present, which builds the sheet and records it;
 * close and the sheet's destroyed signal return the host to idle.
 */
#include "TolvaneMac/window/ComputerLinkHost.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneKit/views/computer/ComputerView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/window/WindowHost.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace tolvane {

ComputerLinkHost::ComputerLinkHost(TolvaneMacApp& app, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
{
    QWidget* over = host.sheetParent();
    // Show events are watched on the top-level window, not on the sheet's parent widget inside it.
    // Without a parent m_window stays null, and takeLink then returns early each time.
    m_window = over ? over->window() : nullptr;
    if (m_window) m_window->installEventFilter(this);
    ComputerDeepLink& link = app.context().computerLink();
    connect(&link, &ComputerDeepLink::pendingSlotChanged, this, &ComputerLinkHost::takeLink);
    // Asking again for the slot already waiting changes no slot, but is a request all the same.
    connect(&link, &ComputerDeepLink::requested, this, &ComputerLinkHost::takeLink);
    connect(&app, &TolvaneMacApp::signedOutChanged, this, [this](bool signedOut) {
        if (signedOut) close();
        else takeLink();
    });
    // A request made before the window was built.
    QTimer::singleShot(0, this, &ComputerLinkHost::takeLink);
}

ComputerLinkHost::~ComputerLinkHost()
{
    // The sheet's parent is the window host's widget, not this object, so it would otherwise
    // outlive the host.
    close();
}

ComputerView* ComputerLinkHost::view() const
{
    return m_sheet ? qobject_cast<ComputerView*>(m_sheet->frame()) : nullptr;
}

bool ComputerLinkHost::eventFilter(QObject* watched, QEvent* event)
{
    // Once the window is on screen (and placed), a waiting request opens over it.
    if (watched == m_window && event->type() == QEvent::Show) QTimer::singleShot(0, this, &ComputerLinkHost::takeLink);
    return QObject::eventFilter(watched, event);
}

void ComputerLinkHost::takeLink()
{
    // Visibility is tested because a closed sheet stays in m_sheet until its deferred deletion
    // runs; a new request need not wait for that.
    if (m_app.signedOut() || (m_sheet && m_sheet->isVisible())) return;
    if (!m_window || !m_window->isVisible()) return;
    ComputerDeepLink& link = m_app.context().computerLink();
    // Leaving before `take` keeps the request pending for the view that is already open.
    if (link.openViews() > 0 || !link.pendingSlot()) return;
    const std::optional<int> slot = link.take(m_app.context().clock().now());
    if (!slot) return;
    present(*slot);
}

void ComputerLinkHost::present(int slot)
{
    AppContext& context = m_app.context();
    ComputerView::Services services;
    services.deepLink = &context.computerLink();
    services.clock = &context.clock();
    services.clipboard = context.platform().clipboard.get();
    services.reduceMotion = context.platform().reduceMotion.get();
    services.opener = context.platform().urlOpener.get();
    auto* view = new ComputerView(ComputerClient::live(context.api()), slot, services);
    auto* sheet = new SheetWindow(view, m_host.sheetParent());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->resize(ComputerView::idealWidth, ComputerView::idealHeight);
    m_sheet = sheet;
    m_presentedSheet = sheet;
    m_slot = slot;
    ++m_presented;
    // Dismissed by its back button or the platform: idle again.
    // (A newer screen of this host keeps its slot.)
    connect(sheet, &QObject::destroyed, this, [this](QObject* gone) {
        // Only the address is compared. If sheet A is closed and B presented before A is deleted,
        // A's late signal must not clear B's slot.
        if (gone != m_presentedSheet) return;
        m_presentedSheet = nullptr;
        m_slot.reset();
    });
    sheet->present();
}

void ComputerLinkHost::close()
{
    if (!m_sheet) return;
    SheetWindow* sheet = m_sheet;
    // The members are cleared before closing, so code that runs during the close finds the host
    // idle, and the later destroyed signal matches nothing.
    m_sheet = nullptr;
    m_presentedSheet = nullptr;
    m_slot.reset();
    sheet->close();
}

} // namespace tolvane
