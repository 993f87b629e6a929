#include "TolvaneKit/views/pages/LinkHost.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/pages/PagesAPI.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/pages/PageMetadataCache.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/pages/PageViewerSheet.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/views/pages/WebViews.h"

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
    window = nullptr;
    closing->disconnect();
    closing->close();
    closing->deleteLater();
}

} // namespace

LinkHost::LinkHost(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    if (!m_parts.session) m_parts.session = new URLSession({}, this);
    TolvaneLinkRouter* router = m_parts.router;
    connect(router, &TolvaneLinkRouter::browserChanged, this, &LinkHost::followBrowser);
    connect(router, &TolvaneLinkRouter::pageChanged, this, &LinkHost::followPage);
    connect(router, &TolvaneLinkRouter::addComputerPresentedChanged, this, &LinkHost::followAddComputer);
    connect(router, &TolvaneLinkRouter::routed, this, &LinkHost::openFromOutside);
}

LinkHost::~LinkHost()
{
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
    if (m_webWindow && m_webSheet && m_webSheet->address() == item->url) return;
    linkHostDismiss(m_webWindow);
    const WebViews::SheetMaker make = WebViews::sheetMaker();
    if (!make) {
        // No web views in this run: the address opens outside, as any web
        // link of text would.
        const QUrl url = item->url;
        m_parts.router->setBrowser(std::nullopt);
        if (m_parts.opener) m_parts.opener->open(url);
        return;
    }
    WebSheetView* sheet = make(item->url, m_parts.opener);
    auto* window = new SheetWindow(sheet, m_parts.window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_webSheet = sheet;
    m_webWindow = window;
    QPointer<TolvaneLinkRouter> router = m_parts.router;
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
    if (m_pageWindow && m_pageSheet && m_pageSheet->item() == *item) return;
    linkHostDismiss(m_pageWindow);
    auto* sheet = new PageViewerSheet(*item, PagesAPI::directURL(item->pageId, TolvanePagesHost::origin()), m_parts.opener);
    auto* window = new SheetWindow(sheet, m_parts.window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_pageSheet = sheet;
    m_pageWindow = window;
    QPointer<TolvaneLinkRouter> router = m_parts.router;
    connect(sheet, &PageViewerSheet::closeRequested, window, &QDialog::reject);
    connect(window, &QDialog::finished, this, [router] {
        if (router) router->setPage(std::nullopt);
    });
    window->present();
    loadPage(item->pageId);
}

void LinkHost::loadPage(const QString& pageId)
{
    const std::optional<APIClient> client = m_parts.client ? m_parts.client() : std::nullopt;
    if (!client || !m_parts.session || !m_parts.cache || !m_pageSheet) return;
    const PagesAPI api(*client, m_parts.session);
    QPointer<PageViewerSheet> sheet = m_pageSheet;
    QPointer<PageMetadataCache> cache = m_parts.cache;
    QPointer<Clock> clock = m_parts.clock;
    OwnedTask::start(sheet, QStringLiteral("page record for the viewer"),
                     [sheet, cache, clock, api, pageId](CancellationToken token) -> QCoro::Task<void> {
                         PageMetadataCache::Load load = [api, pageId](CancellationToken) { return api.page(pageId); };
                         try {
                             QCoro::Task<TolvanePage> reading = cache->page(pageId, load);
                             const TolvanePage page = co_await std::move(reading);
                             token.throwIfCancelled();
                             if (sheet) sheet->setPage(page, clock ? clock->now() : Clock::system()->now());
                         } catch (const PagesAPIError& error) {
                             token.throwIfCancelled();
                             if (sheet) sheet->setError(error.message());
                         } catch (const PageIdentityChanged&) {
                             // The account changed: the viewer keeps the router's title.
                         }
                     });
}

void LinkHost::followAddComputer()
{
    if (!m_parts.router->addComputerPresented()) {
        linkHostDismiss(m_addWindow);
        return;
    }
    if (m_addWindow) return;
    // No setup client in this build yet: the sheet says so.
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
    QPointer<TolvaneLinkRouter> router = m_parts.router;
    connect(close, &QPushButton::clicked, window, &QDialog::reject);
    connect(window, &QDialog::finished, this, [router] {
        if (router) router->setAddComputerPresented(false);
    });
    window->present();
}

} // namespace tolvane
