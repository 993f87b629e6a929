#pragma once
// Presents what a window's link router asks for: the least page viewer for
// `page`, the in-app web sheet for `browser` (another address replaces the
// sheet; the same address keeps it; without web views in this run the
// address opens outside the app instead), and, for `addComputerPresented`, the
// add-a-computer sheet: "Add a computer is not available right now." while
// no setup client is given. Closing a sheet puts the router's value back.
// The app's own links that text hands back (`routed`), and URLs delivered to
// the app from outside (`openFromOutside`), go into the router's `open`.
// A controller the window owns, not a view. Main thread.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/views/pages/PageViewerSheet.h"
#include "TolvaneKit/views/pages/WebSheetView.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;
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
    };

    explicit LinkHost(Parts parts, QObject* parent = nullptr);
    ~LinkHost() override;

    /// A URL delivered to the application from outside; the answer is ignored.
    void openFromOutside(const QUrl& url);

    SheetWindow* webSheetWindow() const { return m_webWindow; }
    WebSheetView* webSheet() const { return m_webSheet; }
    SheetWindow* pageViewerWindow() const { return m_pageWindow; }
    PageViewerSheet* pageViewer() const { return m_pageSheet; }
    SheetWindow* addComputerWindow() const { return m_addWindow; }

    static QString addComputerUnavailableText() { return QStringLiteral("Add a computer is not available right now."); }

private:
    void followBrowser();
    void followPage();
    void followAddComputer();
    void loadPage(const QString& pageId);

    Parts m_parts;
    QPointer<SheetWindow> m_webWindow;
    QPointer<WebSheetView> m_webSheet;
    QPointer<SheetWindow> m_pageWindow;
    QPointer<PageViewerSheet> m_pageSheet;
    QPointer<SheetWindow> m_addWindow;
};

} // namespace tolvane
