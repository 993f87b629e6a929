#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"

#include "TolvaneKit/platform/URLOpener.h"

namespace tolvane {

TolvaneLinkRouter::TolvaneLinkRouter(URLOpener* opener, QObject* parent)
    : QObject(parent)
    , m_opener(opener)
{
}

TolvaneLinkRouter::Outcome TolvaneLinkRouter::classify(const QUrl& url)
{
    if (url.scheme().toLower() == QLatin1String("tolvane")) return Outcome::routedInside;
    if (URLOpener::mayOpenOutside(url)) return Outcome::openedOutside;
    return Outcome::refused;
}

bool TolvaneLinkRouter::open(const QUrl& url)
{
    switch (classify(url)) {
    case Outcome::routedInside: Q_EMIT routed(url); return true;
    case Outcome::openedOutside:
        if (m_opener && m_opener->open(url)) return true;
        Q_EMIT refused(url);
        return false;
    case Outcome::refused: break;
    }
    Q_EMIT refused(url);
    return false;
}

} // namespace tolvane
