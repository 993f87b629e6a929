/*
 * Reads a started login and offers its sign-in address as a URL. fromJson() keeps the address as
 * plain text, so an unusable one does not fail the read but appears later as none from
 * verificationURL().
 */
#include "TolvaneKit/models/cli/SubscriptionLoginStart.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SubscriptionLoginStart SubscriptionLoginStart::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SubscriptionLoginStart start;
    start.loginId = r.required<QString>(u"loginId");
    start.userCode = r.required<QString>(u"userCode");
    start.verificationUri = r.required<QString>(u"verificationUri");
    start.expiresAt = r.optional<QString>(u"expiresAt");
    return start;
}

std::optional<QUrl> SubscriptionLoginStart::verificationURL() const
{
    // The scheme must be written "https" exactly (the parser would lower-case it).
    if (!verificationUri.startsWith(QLatin1String("https:"))) return std::nullopt;
    // StrictMode makes malformed text invalid, where the default tolerant mode would try to repair
    // it.
    const QUrl parsed(verificationUri, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https")) return std::nullopt;
    return parsed;
}

} // namespace tolvane
