#include "TolvaneKit/stores/settings/SettingsV2DeepLink.h"

#include "TolvaneKit/core/NotificationHub.h"

namespace tolvane {

SettingsV2DeepLink::SettingsV2DeepLink(QObject* parent) : QObject(parent) {}

QString SettingsV2DeepLink::notificationName() { return QStringLiteral("TolvaneOpenSettingsV2DeepLink"); }

QUrl SettingsV2DeepLink::link(const QString& section, const QString& tab)
{
    return QUrl(QStringLiteral("tolvane://settings/") + section + QLatin1Char('/') + tab);
}

void SettingsV2DeepLink::setPendingURL(std::optional<QUrl> url)
{
    if (url == m_pending) return;
    m_pending = std::move(url);
    Q_EMIT pendingURLChanged();
}

std::optional<QUrl> SettingsV2DeepLink::take()
{
    std::optional<QUrl> out = m_pending;
    setPendingURL(std::nullopt);
    return out;
}

void SettingsV2DeepLink::open(const QString& section, const QString& tab, NotificationHub* hub)
{
    const QUrl url = link(section, tab);
    setPendingURL(url);
    if (hub) hub->post(notificationName(), url);
}

} // namespace tolvane
