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
    return QStringLiteral("get.tolvane.com");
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
    for (const QString& part : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (QUrl::fromPercentEncoding(part.left(eq).toUtf8()) != QLatin1String("openComputer")) continue;
        value = QUrl::fromPercentEncoding(part.mid(eq + 1).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        break;
    }
    if (!value) return std::nullopt;
    QStringView text(*value);
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t')) text = text.mid(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? ComputerSlot::normalized(n) : 1;
}

namespace AddComputerDeepLink {
bool matches(const QUrl& url)
{
    return url.scheme().toLower() == QLatin1String(EndpointContract::nativeDeepLinkScheme) &&
           url.host().toLower() == QLatin1String("add-computer");
}
} // namespace AddComputerDeepLink

void ComputerDeepLink::request(int slot, const QDateTime& now)
{
    m_pendingSlot = ComputerSlot::normalized(slot);
    m_requestedAt = now;
    Q_EMIT requested(*m_pendingSlot);
}

} // namespace tolvane
