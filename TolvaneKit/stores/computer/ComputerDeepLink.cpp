/*
 * Reads a computer slot from a link or a push payload and holds one pending request until it is
 * taken or too old. `handle` passes a link's slot to `request`, which stamps the time and stores
 * the slot; `take` empties the store and checks the age. The `slot` readers are static and change
 * nothing, so a slot read from a push payload still has to be passed to `request`.
 */
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"

#include "TolvaneKit/models/computer/ComputerSlot.h"
#include "TolvaneKit/networking/EndpointContract.h"

namespace tolvane {

std::optional<int> ComputerDeepLink::slot(const QVariantMap& pushUserInfo)
{
    return ComputerSlot::fromPushUserInfo(pushUserInfo);
}

QString ComputerDeepLink::cliDownloadHost()
{
    return EndpointContract::cliDownloadHost();
}

bool ComputerDeepLink::isAppLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(EndpointContract::nativeDeepLinkScheme)) return true;
    if (scheme != QLatin1String("https") || !url.userName().isEmpty()) return false;
    const QString host = url.host().toLower();
    return !host.isEmpty() && (host == EndpointContract::newAppHost() || host == cliDownloadHost());
}

std::optional<int> ComputerDeepLink::slot(const QUrl& url)
{
    if (!url.isValid() || !isAppLink(url)) return std::nullopt;
    // The first item named "openComputer" that carries "=" (an item written
    // without one has no value).
    std::optional<QString> value;
    // The query is split while still encoded, so an escaped "&" or "=" stays inside its value:
    // "openComputer=2%263" is one item with the value "2&3".
    for (const QString& part : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) {
            // A bare "openComputer" ends the search: "openComputer&openComputer=2" gives none.
            if (QUrl::fromPercentEncoding(part.toUtf8()) == QLatin1String("openComputer")) return std::nullopt;
            continue;
        }
        if (QUrl::fromPercentEncoding(part.left(eq).toUtf8()) != QLatin1String("openComputer")) continue;
        // A "+" in a query stays a plus sign here: "+3" asks for slot 3.
        value = QUrl::fromPercentEncoding(part.mid(eq + 1).toUtf8());
        break;
    }
    if (!value) return std::nullopt;
    return ComputerSlot::fromText(*value);
}

namespace AddComputerDeepLink {
bool matches(const QUrl& url)
{
    return url.scheme().toLower() == QLatin1String(EndpointContract::nativeDeepLinkScheme) &&
           url.host().toLower() == QLatin1String("add-computer");
}
} // namespace AddComputerDeepLink

void ComputerDeepLink::setPendingSlot(std::optional<int> slot)
{
    if (m_pendingSlot == slot) return;
    m_pendingSlot = slot;
    Q_EMIT pendingSlotChanged();
}

void ComputerDeepLink::request(int slot, const QDateTime& now)
{
    const int kept = ComputerSlot::normalized(slot);
    // The time is set before the slot, because a listener on `pendingSlotChanged` may call `take`
    // at once, and that reads the time. Asking again for the same slot also restarts the hold.
    m_requestedAt = now;
    setPendingSlot(kept);
    Q_EMIT requested(kept);
}

std::optional<int> ComputerDeepLink::take(const QDateTime& now)
{
    if (!m_pendingSlot) return std::nullopt;
    const int slot = *m_pendingSlot;
    // Cleared before the age is checked, so an expired request is dropped as well and a second
    // `take` gives none.
    setPendingSlot(std::nullopt);
    if (!m_requestedAt.isValid() || !now.isValid()) return std::nullopt;
    // 60,000 ms after the request still gives the slot, 60,001 ms does not. A clock set back gives
    // a negative span, which passes.
    if (m_requestedAt.msecsTo(now) > holdSeconds * 1000) return std::nullopt;
    return slot;
}

bool ComputerDeepLink::handle(const QUrl& url, const QDateTime& now)
{
    const std::optional<int> asked = slot(url);
    if (!asked) return false;
    request(*asked, now);
    return true;
}

void ComputerDeepLink::viewOpened()
{
    ++m_openViews;
    Q_EMIT openViewsChanged();
}

void ComputerDeepLink::viewClosed()
{
    // Keeps an unmatched close from taking the count below zero.
    if (m_openViews == 0) return;
    --m_openViews;
    Q_EMIT openViewsChanged();
}

} // namespace tolvane
