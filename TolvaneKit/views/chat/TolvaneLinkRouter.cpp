/*
 * Sorts links into requests for the window: state that a host presents, a request to the computer
 * link, or a signal. `open` tests the app's own links first and leaves the rest to `openRoute`,
 * while `follow` adds `openElsewhere` for what `open` did not take. The three setters hold the
 * presented state and signal just real changes.
 */
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/pages/TolvaneLinkRoute.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"

namespace tolvane {

TolvaneLinkRouter::TolvaneLinkRouter(URLOpener* opener, QObject* parent)
    : QObject(parent)
    , m_opener(opener)
{
}

void TolvaneLinkRouter::setComputerLink(ComputerDeepLink* link, Clock* clock)
{
    m_computerLink = link;
    m_clock = clock;
}

bool TolvaneLinkRouter::open(const QUrl& url)
{
    if (AddComputerDeepLink::matches(url)) {
        setAddComputerPresented(true);
        return true;
    }
    if (const std::optional<int> slot = ComputerDeepLink::slot(url)) {
        const Clock* clock = m_clock ? m_clock.data() : Clock::system();
        if (m_computerLink) m_computerLink->request(*slot, clock->now());
        return true;
    }
    return openRoute(TolvaneLinkRoute::of(url));
}

bool TolvaneLinkRouter::openWritten(const QString& text)
{
    // `QUrl` turns the scheme to lower case, so the parsed form serves for the app's own links
    // alone. The route is worked out from the text, where "HTTPS" can still be told from "https".
    const QUrl url(text);
    if (AddComputerDeepLink::matches(url) || ComputerDeepLink::slot(url)) return open(url);
    return openRoute(TolvaneLinkRoute::of(text));
}

bool TolvaneLinkRouter::openRoute(const TolvaneLinkRoute& route)
{
    switch (route.kind) {
    case TolvaneLinkRoute::Kind::page:
        // The other sheet is closed before the new one is asked for, so listeners do not see both
        // set by this route.
        setBrowser(std::nullopt);
        setPage(PageViewerItem{route.pageId, pageTitle()});
        return true;
    case TolvaneLinkRoute::Kind::web:
        setPage(std::nullopt);
        setBrowser(InAppBrowserItem{route.url});
        return true;
    case TolvaneLinkRoute::Kind::system: break;
    }
    return false;
}

bool TolvaneLinkRouter::handles(const QUrl& url) const
{
    if (ComputerDeepLink::slot(url)) return true;
    return TolvaneLinkRoute::of(url).kind != TolvaneLinkRoute::Kind::system;
}

bool TolvaneLinkRouter::follow(const QUrl& url)
{
    return open(url) || openElsewhere(url);
}

TolvaneLinkRouter::Outcome TolvaneLinkRouter::classify(const QUrl& url)
{
    if (url.scheme().toLower() == QLatin1String("tolvane")) return Outcome::routedInside;
    if (URLOpener::mayOpenOutside(url)) return Outcome::openedOutside;
    return Outcome::refused;
}

bool TolvaneLinkRouter::openElsewhere(const QUrl& url)
{
    switch (classify(url)) {
    case Outcome::routedInside: Q_EMIT routed(url); return true;
    case Outcome::openedOutside:
        // A missing opener and an opener that fails both end as a refusal, though `classify`
        // allowed the link.
        if (m_opener && m_opener->open(url)) return true;
        Q_EMIT refused(url);
        return false;
    case Outcome::refused: break;
    }
    Q_EMIT refused(url);
    return false;
}

void TolvaneLinkRouter::setPage(const std::optional<PageViewerItem>& page)
{
    if (m_page == page) return;
    m_page = page;
    // Signalled after the value is stored, so a listener that reads `page()` gets the new one.
    Q_EMIT pageChanged();
}

void TolvaneLinkRouter::setBrowser(const std::optional<InAppBrowserItem>& browser)
{
    if (m_browser == browser) return;
    m_browser = browser;
    Q_EMIT browserChanged();
}

void TolvaneLinkRouter::setAddComputerPresented(bool presented)
{
    if (m_addComputerPresented == presented) return;
    m_addComputerPresented = presented;
    Q_EMIT addComputerPresentedChanged();
}

} // namespace tolvane
