/*
 * Decides what happens to a navigation or new window from its address, how it began and whether it
 * concerns the main frame. The flags of a navigation are first reduced to one kind, which is then
 * weighed against the app's host and the page's own origin and path. Whatever no rule accepts is
 * cancelled. Ticket addresses get a separate, stricter check, and only the ticket retry keeps
 * state that changes between calls.
 */
#include "TolvaneKit/models/pages/PageViewerPolicy.h"

#include "TolvaneKit/networking/EndpointContract.h"

namespace tolvane {

namespace {

bool isLocalScheme(const QString& scheme)
{
    return scheme == QLatin1String("about") || scheme == QLatin1String("blob") || scheme == QLatin1String("data");
}

} // namespace

bool PageViewerPolicy::isThisPage(const QUrl& url) const
{
    // Only the URL's side is lowered, so the origin must already hold its scheme and host in lower
    // case.
    if (url.scheme().isEmpty() || url.scheme().toLower() != m_origin.scheme) return false;
    if (url.host().isEmpty() || url.host().toLower() != m_origin.host) return false;
    // The port too: another service on the same host is not this page.
    const int defaultPort = m_origin.scheme == QLatin1String("https") ? 443 : 80;
    // A negative origin port means the scheme's default, so for https an address without a port
    // and one with ":443" compare equal.
    if (url.port(defaultPort) != (m_origin.port < 0 ? defaultPort : m_origin.port)) return false;
    const QString path = url.path(QUrl::FullyDecoded);
    const QString base = QStringLiteral("/p/") + m_pageId;
    // The added slash keeps page "abc" from matching "/p/abcd".
    return path == base || path.startsWith(base + QLatin1Char('/'));
}

PageNavigationDecision PageViewerPolicy::decide(const QUrl& url, PageNavigationKind kind, bool mainFrame) const
{
    const QString scheme = url.scheme().toLower();
    // Tested first, so no later rule can allow the app's host or offer it for confirmation.
    if (isAppOrigin(url)) return PageNavigationDecision::cancel();
    if (isLocalScheme(scheme)) return mainFrame ? PageNavigationDecision::cancel() : PageNavigationDecision::allow();
    if (isThisPage(url)) {
        if (kind != PageNavigationKind::other) return PageNavigationDecision::allow();
        // A navigation without a known cause may load inside a sub-frame but may not replace the
        // shown page.
        return mainFrame ? PageNavigationDecision::cancel() : PageNavigationDecision::allow();
    }
    if (kind == PageNavigationKind::linkTap && mainFrame &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return PageNavigationDecision::confirmExternal(url);
    return PageNavigationDecision::cancel();
}

PageNavigationDecision PageViewerPolicy::decideNewWindow(const std::optional<QUrl>& url, bool userTapped) const
{
    if (!userTapped || !url) return PageNavigationDecision::cancel();
    if (isThisPage(*url)) return PageNavigationDecision::loadHere(*url);
    const QString scheme = url->scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !isAppOrigin(*url))
        return PageNavigationDecision::confirmExternal(*url);
    return PageNavigationDecision::cancel();
}

PageNavigationKind PageViewerPolicy::navigationKind(bool linkActivated, bool reload, bool backForward,
                                                   bool viewerLoadPending, bool mainFrame)
{
    // A tap wins over a pending viewer load, so tapping a link while the page loads is not taken
    // for the viewer's own load.
    if (linkActivated) return PageNavigationKind::linkTap;
    if (viewerLoadPending && mainFrame) return PageNavigationKind::viewerLoad;
    if (reload) return PageNavigationKind::reload;
    if (backForward) return PageNavigationKind::backForward;
    return PageNavigationKind::other;
}

bool PageViewerPolicy::validTicketURL(const QUrl& url, const QString& pageId, const TolvanePagesHost::Origin& origin)
{
    if (!url.isValid() || url.scheme().isEmpty() || url.scheme().toLower() != origin.scheme) return false;
    if (url.host().isEmpty() || url.host().toLower() != origin.host) return false;
    // Ports are compared as written: with an origin port of -1, an explicit ":443" fails here
    // though isThisPage accepts it.
    if (url.port() != origin.port) return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty()) return false;
    if (url.path(QUrl::FullyEncoded) != QStringLiteral("/p/") + pageId + QLatin1Char('/')) return false;
    return !url.hasFragment();
}

bool PageViewerPolicy::isAppOrigin(const QUrl& url)
{
    const QString host = url.host().toLower();
    if (host.isEmpty()) return false;
    const QString app = EndpointContract::newAppHost();
    // The leading dot limits the suffix match to real subdomains, not hosts that merely end in the
    // same letters.
    return host == app || host.endsWith(QLatin1Char('.') + app);
}

QString PageViewerPolicy::confirmText(const QUrl& url)
{
    const QString host = url.host();
    return QStringLiteral("Open ") + (host.isEmpty() ? QStringLiteral("this link") : host) + QStringLiteral(" in browser?");
}

bool PageTicketRetry::shouldFetchNewTicket(int status)
{
    if (status >= 200 && status <= 299) {
        // Success re-arms the retry: 401, 401 asks for one ticket, while 401, 200, 401 asks for
        // two. Other statuses leave the flag as it is.
        retried = false;
        return false;
    }
    if (status == 401 && !retried) {
        retried = true;
        return true;
    }
    return false;
}

} // namespace tolvane
