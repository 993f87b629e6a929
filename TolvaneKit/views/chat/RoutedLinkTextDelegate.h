#pragma once
// How a link clicked in a message's text goes: through the window's link
// router like a link opened anywhere else. A link the router does not take
// (route `system` and no Computer slot: other schemes, the app's own scheme,
// http(s) with a user or password) never reaches the router from text; the
// text view then does what the system would, through the router's
// `openElsewhere` (the app's own links come back in as links from outside,
// web and mail links open outside, the rest is refused).

#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

namespace tolvane {

class RoutedLinkTextDelegate {
public:
    RoutedLinkTextDelegate() = default;
    explicit RoutedLinkTextDelegate(TolvaneLinkRouter* router) : m_router(router) {}
    virtual ~RoutedLinkTextDelegate() = default;

    TolvaneLinkRouter* router() const { return m_router; }
    virtual void setRouter(TolvaneLinkRouter* router) { m_router = router; }

    /// True when the router took the link.
    virtual bool route(const QUrl& url);
    /// A clicked link as a URL or as text; false (the text view's own
    /// handling) for anything else and for text that is no URL.
    bool clickedOnLink(const QVariant& link);
    /// `route`, else the router's `openElsewhere`; false when the link went
    /// nowhere (no router, or refused).
    bool activate(const QUrl& url);

private:
    bool routeWritten(const QUrl& url, const QString* written);
    QPointer<TolvaneLinkRouter> m_router;
};

} // namespace tolvane
