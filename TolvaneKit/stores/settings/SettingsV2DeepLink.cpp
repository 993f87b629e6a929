/*
 * Translates between settings links and their section, tab and setting, and holds one link until
 * it is taken. The text form of route checks the exact prefix and then hands over to the QUrl
 * form, which splits the encoded path and query before decoding the pieces. Opening a page stores
 * the link first and announces it second, so both ways of receiving it see the same URL.
 */
#include "TolvaneKit/stores/settings/SettingsV2DeepLink.h"

#include "TolvaneKit/core/NotificationHub.h"

#include <QtCore/QUrlQuery>

namespace tolvane {

SettingsV2DeepLink::SettingsV2DeepLink(QObject* parent) : QObject(parent) {}

QString SettingsV2DeepLink::notificationName() { return QStringLiteral("TolvaneOpenSettingsV2DeepLink"); }

QString SettingsV2DeepLink::showRootNotificationName() { return QStringLiteral("TolvaneShowSettingsRoot"); }

std::optional<SettingsV2DeepLink::Route> SettingsV2DeepLink::route(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("tolvane") || url.host() != QLatin1String("settings")) return std::nullopt;
    // Split the encoded path, so an escaped "/" stays inside its part, then decode each part.
    QStringList parts = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    // The path starts with a slash, so "/general/keys" splits into an empty part, "general" and
    // "keys"; the empty one is dropped here.
    if (!parts.isEmpty() && parts.first().isEmpty()) parts.removeFirst();
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast(); // a trailing slash adds no part
    if (parts.size() != 2) return std::nullopt;
    Route out;
    out.section = QUrl::fromPercentEncoding(parts[0].toUtf8());
    out.tab = QUrl::fromPercentEncoding(parts[1].toUtf8());
    if (out.section.isEmpty() || out.tab.isEmpty()) return std::nullopt;
    if (url.hasQuery()) {
        // Splitting before decoding keeps an escaped "&" or "=" inside its value, and
        // "setting=a=b" gives "a=b".
        for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
            const qsizetype equals = item.indexOf(QLatin1Char('='));
            const QString name = QUrl::fromPercentEncoding((equals < 0 ? item : item.left(equals)).toUtf8());
            if (name != QLatin1String("setting")) continue;
            // "setting" without "=" names nothing; "setting=" names the empty id.
            if (equals >= 0) {
                out.setting = QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
            }
            // The first "setting" item decides, even one without a value: "setting&setting=b"
            // yields no setting.
            break;
        }
    }
    return out;
}

std::optional<SettingsV2DeepLink::Route> SettingsV2DeepLink::route(const QString& text)
{
    static const QString prefix = QStringLiteral("tolvane://settings");
    if (!text.startsWith(prefix)) return std::nullopt; // case-sensitive, unlike QUrl's parse
    if (text.size() > prefix.size() && text[prefix.size()] != QLatin1Char('/') && text[prefix.size()] != QLatin1Char('?'))
        return std::nullopt;
    return route(QUrl(text, QUrl::StrictMode));
}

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
    // Copied before the clearing call below, which resets the member.
    std::optional<QUrl> out = m_pending;
    setPendingURL(std::nullopt);
    return out;
}

void SettingsV2DeepLink::open(const QString& section, const QString& tab, NotificationHub* hub)
{
    const QUrl url = link(section, tab);
    // Stored before posting, so a receiver that calls take finds it. Opening the same link again
    // while it waits emits no change signal but still posts.
    setPendingURL(url);
    if (hub) hub->post(notificationName(), url);
}

} // namespace tolvane
