#pragma once
// Presents what a window's link router asks for: the page viewer for `page`
// (a page with another id replaces it, the same id keeps it; without web
// views in this run the page's address opens outside the app instead), the in-app web sheet for `browser` (another address replaces the
// sheet; the same address keeps it; without web views in this run the
// address opens outside the app instead), and, for `addComputerPresented`, the
// add-a-computer sheet over the signed-in server's client ("Add a computer is
// not available right now." while there is none). Closing a sheet puts the router's value back.
// The app's own links that text hands back (`routed`), and URLs delivered to
// the app from outside (`openFromOutside`), go into the router's `open`.
// A controller the window owns, not a view. Main thread.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/views/pages/PageViewerFrame.h"
#include "TolvaneKit/views/pages/PagesEnvironment.h"
#include "TolvaneKit/views/pages/WebSheetView.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace tolvane {

class Clipboard;
class Clock;
class ErrorOutbox;
class PageSentNotice;
class PagesIdentity;
class PageMetadataCache;
class TolvaneLinkRouter;
class URLOpener;
class URLSession;

class LinkHost : public QObject {
    Q_OBJECT
public:
    struct Parts {
        TolvaneLinkRouter* router = nullptr;
        /// The window the sheets belong to.
        QWidget* window = nullptr;
        URLOpener* opener = nullptr;
        /// The client of the signed-in server (made per use); none: the page
        /// viewer reads no record.
        std::function<std::optional<APIClient>()> client;
        /// Where page reads go out; null: a session of the host's own.
        URLSession* session = nullptr;
        PageMetadataCache* cache = nullptr;
        Clock* clock = nullptr;
        /// The page views' identity, error outbox and clipboard (null: none).
        PagesIdentity* identity = nullptr;
        ErrorOutbox* errors = nullptr;
        Clipboard* clipboard = nullptr;
    };

    explicit LinkHost(Parts parts, QObject* parent = nullptr);
    ~LinkHost() override;

    /// A URL delivered to the application from outside; the answer is ignored.
    void openFromOutside(const QUrl& url);

    SheetWindow* webSheetWindow() const { return m_webWindow; }
    WebSheetView* webSheet() const { return m_webSheet; }
    SheetWindow* pageViewerWindow() const { return m_pageWindow; }
    PageViewerFrame* pageViewer() const { return m_pageSheet; }
    /// What the window's page views share.
    const PagesEnvironment& pages() const { return m_pages; }
    PageSentNotice* sentNotice() const { return m_sent; }
    SheetWindow* addComputerWindow() const { return m_addWindow; }

    static QString addComputerUnavailableText() { return QStringLiteral("Add a computer is not available right now."); }

private:
    void followBrowser();
    void followPage();
    void followAddComputer();
    void identityChanged();

    Parts m_parts;
    QPointer<SheetWindow> m_webWindow;
    QPointer<WebSheetView> m_webSheet;
    QPointer<SheetWindow> m_pageWindow;
    QPointer<PageViewerFrame> m_pageSheet;
    PageSentNotice* m_sent = nullptr;
    PagesEnvironment m_pages;
    QPointer<SheetWindow> m_addWindow;
};

} // namespace tolvane
