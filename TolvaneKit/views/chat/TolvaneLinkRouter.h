#pragma once
// Where a link opened inside the application goes. One router per window:
// the window's link host presents what the router asks for.
//
// `open` decides, in this order: the add-a-computer link ("tolvane" and
// "add-computer", any case) asks for its sheet; an app link with an
// "openComputer" item asks the computer link for that slot; a page of the
// pages host asks for the page viewer (closing the web sheet); any other
// http(s) address asks for the in-app web sheet (closing the viewer); for
// anything else it changes nothing and answers false, and the caller hands
// the link to `openElsewhere` (what the system would do with it).
//
// `openElsewhere` keeps links inside the rules for leaving the app: the
// app's own "tolvane:" links are delivered back to the app (`routed`, which
// the link host feeds into `open`), web and mail links open outside through
// the URL opener, and every other scheme ("file:", "tel:" among them) is
// refused (`refused`), never handed to the desktop.
//
// Writing a value equal to the one held signals nothing. Main thread only.

#include "TolvaneKit/models/pages/PageItems.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

class Clock;
class ComputerDeepLink;
class URLOpener;
struct TolvaneLinkRoute;

struct PagesEnvironment;

class TolvaneLinkRouter final : public QObject {
    Q_OBJECT
public:
    explicit TolvaneLinkRouter(URLOpener* opener, QObject* parent = nullptr);

    /// The computer link that Computer links ask (none: they are not taken)
    /// and the clock of the request time (none: the system clock).
    void setComputerLink(ComputerDeepLink* link, Clock* clock = nullptr);
    /// What the window's page views share (page link cards read it); null: none.
    void setPages(const PagesEnvironment* pages) { m_pages = pages; }
    const PagesEnvironment* pages() const { return m_pages; }

    /// True when the router took the link (a sheet or screen was asked for).
    bool open(const QUrl& url);
    /// `open` for a link as written (an upper-case scheme makes a page
    /// address an ordinary web address).
    bool openWritten(const QString& text);
    /// A Computer slot link, or a page or web route; changes nothing.
    bool handles(const QUrl& url) const;
    /// `open`, else `openElsewhere`; false only when the link was refused.
    bool follow(const QUrl& url);

    enum class Outcome { routedInside, openedOutside, refused };
    /// What `openElsewhere` does with a link (pure).
    static Outcome classify(const QUrl& url);
    /// Delivers, opens outside or refuses the link; false when it was refused.
    bool openElsewhere(const QUrl& url);

    const std::optional<PageViewerItem>& page() const { return m_page; }
    const std::optional<InAppBrowserItem>& browser() const { return m_browser; }
    bool addComputerPresented() const { return m_addComputerPresented; }
    void setPage(const std::optional<PageViewerItem>& page);
    void setBrowser(const std::optional<InAppBrowserItem>& browser);
    void setAddComputerPresented(bool presented);

    /// The title the router gives a page it opens.
    static QString pageTitle() { return QStringLiteral("Tolvane page"); }

Q_SIGNALS:
    void pageChanged();
    void browserChanged();
    void addComputerPresentedChanged();
    /// An app link handed back to the app.
    void routed(const QUrl& url);
    void refused(const QUrl& url);

private:
    bool openRoute(const TolvaneLinkRoute& route);
    URLOpener* m_opener;
    QPointer<ComputerDeepLink> m_computerLink;
    const PagesEnvironment* m_pages = nullptr;
    QPointer<Clock> m_clock;
    std::optional<PageViewerItem> m_page;
    std::optional<InAppBrowserItem> m_browser;
    bool m_addComputerPresented = false;
};

} // namespace tolvane
