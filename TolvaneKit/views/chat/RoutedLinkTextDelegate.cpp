/*
 * Decides whether a clicked link goes to the router's normal opening, to its fallback, or nowhere.
 */
#include "TolvaneKit/views/chat/RoutedLinkTextDelegate.h"

#include "TolvaneKit/models/pages/TolvaneLinkRoute.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"

namespace tolvane {

// Computer links skip the route check, so they reach the router even if their route would be
// system. A non-null written text is both classified and opened in place of the URL.
bool RoutedLinkTextDelegate::routeWritten(const QUrl& url, const QString* written)
{
    if (!m_router) return false;
    if (!ComputerDeepLink::slot(url)) {
        const TolvaneLinkRoute route = written ? TolvaneLinkRoute::of(*written) : TolvaneLinkRoute::of(url);
        if (route.kind == TolvaneLinkRoute::Kind::system) return false;
    }
    return written ? m_router->openWritten(*written) : m_router->open(url);
}

bool RoutedLinkTextDelegate::route(const QUrl& url)
{
    return routeWritten(url, nullptr);
}

bool RoutedLinkTextDelegate::clickedOnLink(const QVariant& link)
{
    if (link.typeId() == QMetaType::QUrl) return route(link.toUrl());
    if (link.typeId() == QMetaType::QString) {
        const QString text = link.toString();
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || text.isEmpty()) return false;
        return routeWritten(url, &text);
    }
    return false;
}

// The router is checked again because route also returns false without one.
bool RoutedLinkTextDelegate::activate(const QUrl& url)
{
    if (route(url)) return true;
    return m_router ? m_router->openElsewhere(url) : false;
}

} // namespace tolvane
