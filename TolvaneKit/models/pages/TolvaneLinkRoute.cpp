/*
 * Sorts a link by passing both its written text and its parsed URL to one helper, since the page
 * test needs the exact spelling and the scheme, query and user checks need the parts.
 */
#include "TolvaneKit/models/pages/TolvaneLinkRoute.h"

#include "TolvaneKit/models/pages/TolvanePage.h"

#include <QtCore/QUrlQuery>

namespace tolvane {

namespace {

TolvaneLinkRoute routeOfWritten(const QString& written, const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const TolvanePagesHost::Origin origin = TolvanePagesHost::origin();
    if (scheme == origin.scheme) {
        if (const auto id = TolvanePageLink::pageIdFrom(written)) {
            const QUrlQuery query(url);
            // With a "t" item the address falls through to the checks below, so the route keeps
            // the whole URL, which a page route would reduce to the id.
            if (!url.isValid() || !query.hasQueryItem(QStringLiteral("t"))) return TolvaneLinkRoute::page(*id);
        }
    }
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return TolvaneLinkRoute::system(url);
    if (!url.userName().isEmpty() || !url.password().isEmpty()) return TolvaneLinkRoute::system(url);
    return TolvaneLinkRoute::web(url);
}

} // namespace

TolvaneLinkRoute TolvaneLinkRoute::of(const QUrl& url)
{
    return routeOfWritten(url.toString(QUrl::FullyEncoded), url);
}

TolvaneLinkRoute TolvaneLinkRoute::of(const QString& text)
{
    return routeOfWritten(text, QUrl(text));
}

} // namespace tolvane
