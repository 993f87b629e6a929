/*
 * Turns the link router's state into sheet windows over one main window: the web sheet, the page
 * viewer and the add-a-computer sheet. A change in the router runs the matching `follow` method,
 * which compares the wanted value with the open window and then keeps, replaces or dismisses it.
 * Control runs back when the user closes a sheet, as `finished` clears the router's value. The
 * host's own closings go through `linkHostDismiss`, which cuts that way back first. The host also
 * fills the environment that page views reach through the router.
 */
#include "TolvaneKit/views/pages/LinkHost.h"

#include "TolvaneKit/views/settings/SettingsWebViews.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/pages/PagesAPI.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/pages/PageMetadataCache.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/stores/pages/PageSentNotice.h"
#include "TolvaneKit/stores/pages/PagesIdentity.h"
#include "TolvaneKit/views/pages/PagesWebViews.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/views/pages/WebViews.h"
#include "TolvaneKit/views/machines/ComputersListView.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// Closes a sheet window without telling its `finished` handler to write
/// the router back (the router already moved on).
void linkHostDismiss(QPointer<SheetWindow>& window)
{
    if (!window) return;
    SheetWindow* closing = window;
    // The pointer is emptied and the signals are cut before `close`, because closing a dialog
    // emits `finished`. When address B replaces address A, the handler of A's window would
    // otherwise set the router to none and lose B.
    window = nullptr;
    closing->disconnect();
    closing->close();
    closing->deleteLater();
}

} // namespace

// The router in `parts` is required, since it is used right here; the session, identity and opener
// may be null.
LinkHost::LinkHost(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    // Made as a child of the host, so it ends with it.
    if (!m_parts.session) m_parts.session = new URLSession({}, this);
    m_sent = new PageSentNotice(m_parts.clock, this);
    m_pages.client = m_parts.client;
    m_pages.session = m_parts.session;
    m_pages.cache = m_parts.cache;
    m_pages.identity = m_parts.identity;
    m_pages.clock = m_parts.clock;
    m_pages.errors = m_parts.errors;
    m_pages.opener = m_parts.opener;
    m_pages.clipboard = m_parts.clipboard;
    m_pages.sent = m_sent;
    TolvaneLinkRouter* router = m_parts.router;
    // Handed over only after the fields above are set, so whoever reads the environment through
    // the router finds it filled.
    router->setPages(&m_pages);
    if (m_parts.identity) connect(m_parts.identity, &PagesIdentity::generationChanged, this, &LinkHost::identityChanged);
    connect(router, &TolvaneLinkRouter::browserChanged, this, &LinkHost::followBrowser);
    connect(router, &TolvaneLinkRouter::pageChanged, this, &LinkHost::followPage);
    connect(router, &TolvaneLinkRouter::addComputerPresentedChanged, this, &LinkHost::followAddComputer);
    connect(router, &TolvaneLinkRouter::routed, this, &LinkHost::openFromOutside);
}

LinkHost::~LinkHost()
{
    // Dismissing cuts the `finished` handlers, so the end of the host does not clear the router's
    // values.
    linkHostDismiss(m_webWindow);
    linkHostDismiss(m_pageWindow);
    linkHostDismiss(m_addWindow);
}

void LinkHost::openFromOutside(const QUrl& url)
{
    if (m_parts.router) m_parts.router->open(url);
}

void LinkHost::followBrowser()
{
    const auto& item = m_parts.router->browser();
    if (!item) {
        linkHostDismiss(m_webWindow);
        return;
    }
    // The window and sheet pointers empty themselves when Qt deletes their objects, so both are
    // tested before the address is compared.
    if (m_webWindow && m_webSheet && m_webSheet->address() == item->url) return;
    linkHostDismiss(m_webWindow);
    const WebViews::SheetMaker make = WebViews::sheetMaker();
    if (!make) {
        // No web views in this run: the address opens outside, as any web
        // link of text would.
        const QUrl url = item->url;
        // `item` may refer to the router's own value, which this call clears; that is why the
        // address was copied first.
        m_parts.router->setBrowser(std::nullopt);
        if (m_parts.opener) m_parts.opener->open(url);
        return;
    }
    WebSheetView* sheet = make(item->url, m_parts.opener);
    auto* window = new SheetWindow(sheet, m_parts.window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_webSheet = sheet;
    m_webWindow = window;
    // Held weakly, because the window can finish after the router is gone.
    QPointer<TolvaneLinkRouter> router = m_parts.router;
    // `reject` ends in `finished`, so a close asked for inside the sheet and one made at the
    // window both reach the handler below.
    connect(sheet, &WebSheetView::closeRequested, window, &QDialog::reject);
    connect(window, &QDialog::finished, this, [router] {
        if (router) router->setBrowser(std::nullopt);
    });
    window->present();
}

void LinkHost::followPage()
{
    const auto& item = m_parts.router->page();
    if (!item) {
        linkHostDismiss(m_pageWindow);
        return;
    }
    // Only the page id decides. The same id with a new title updates the open viewer through
    // `setItem`, while another id falls through to a new window.
    if (m_pageWindow && m_pageSheet && m_pageSheet->item().pageId == item->pageId) {
        m_pageSheet->setItem(*item);
        return;
    }
    linkHostDismiss(m_pageWindow);
    PagesWebViews* views = PagesWebViews::get();
    if (!views) {
        // No web views in this run: the page's permanent address opens outside.
        const QUrl url = TolvanePageLink{item->pageId, std::nullopt}.url();
        // The address was built from `item` before this call empties the router's value. An
        // invalid address opens nothing, but the router is still cleared.
        m_parts.router->setPage(std::nullopt);
        if (m_parts.opener && url.isValid()) m_parts.opener->open(url);
        return;
    }
    PageViewerFrame* sheet = views->makeViewer(*item, m_pages);
    auto* window = new SheetWindow(sheet, m_parts.window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_pageSheet = sheet;
    m_pageWindow = window;
    QPointer<TolvaneLinkRouter> router = m_parts.router;
    // The notice belongs to the host, not to the viewer, so its text can stay up after the sheet
    // that submitted the answers has closed.
    QPointer<PageSentNotice> sent = m_sent;
    connect(sheet, &PageViewerFrame::closeRequested, window, &QDialog::reject);
    connect(sheet, &PageViewerFrame::submitted, this, [sent](const QString& title) {
        if (sent) sent->show(title);
    });
    connect(window, &QDialog::finished, this, [router] {
        if (router) router->setPage(std::nullopt);
    });
    window->present();
}

void LinkHost::identityChanged()
{
    // After everything of the old identity stopped: its website data goes.
    PagesWebViews::clearDataOfAnyRun();
    SettingsWebViews::clearDataOfAnyRun();
}

void LinkHost::followAddComputer()
{
    if (!m_parts.router->addComputerPresented()) {
        linkHostDismiss(m_addWindow);
        return;
    }
    // Asking again while the sheet is up keeps the open one.
    if (m_addWindow) return;
    QPointer<TolvaneLinkRouter> router = m_parts.router;
    // The client is asked for at each presentation, so a sign-in since the last one counts. An
    // unset function and one that returns nothing both lead to the notice below.
    if (const std::optional<APIClient> client = m_parts.client ? m_parts.client() : std::nullopt) {
        // The add-a-computer sheet over the signed-in server.
        m_addWindow = ComputersListView::present(ComputerSetupClient(*client), m_parts.clock, m_parts.clipboard, m_parts.window);
        connect(m_addWindow, &QDialog::finished, this, [router] {
            if (router) router->setAddComputerPresented(false);
        });
        return;
    }
    // No server to add a computer to: the sheet says so.
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("add-computer"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 20, 20, 20);
    auto* text = new QLabel(addComputerUnavailableText(), frame);
    text->setObjectName(QStringLiteral("add-computer-unavailable"));
    text->setAccessibleName(addComputerUnavailableText());
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), frame);
    close->setObjectName(QStringLiteral("add-computer-close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setDefault(true);
    row->addWidget(close);
    column->addLayout(row);
    auto* window = new SheetWindow(frame, m_parts.window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_addWindow = window;
    connect(close, &QPushButton::clicked, window, &QDialog::reject);
    // The notice gives the flag back just as the real sheet does; otherwise the router would go on
    // saying that a sheet is presented after it closed.
    connect(window, &QDialog::finished, this, [router] {
        if (router) router->setAddComputerPresented(false);
    });
    window->present();
}

} // namespace tolvane
