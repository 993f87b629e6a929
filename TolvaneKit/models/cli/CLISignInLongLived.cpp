#include "TolvaneKit/models/cli/CLISignInLongLived.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

CLISignInLongLived CLISignInLongLived::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLISignInLongLived offer;
    offer.kind = r.tolerant<std::optional<QString>>(u"kind", std::nullopt);
    offer.label = r.tolerant<QString>(u"label", offer.label);
    offer.days = r.tolerant<std::optional<qint64>>(u"days", std::nullopt);
    offer.hint = r.tolerant<std::optional<QString>>(u"hint", std::nullopt);
    offer.saved = r.tolerant<bool>(u"saved", false);
    offer.expiresAt = r.tolerant<std::optional<QString>>(u"expiresAt", std::nullopt);
    return offer;
}

std::optional<qint64> CLISignInLongLived::daysLeft(const QDateTime& now) const
{
    return CLISignInExpiry::daysLeft(CLISignInExpiry::expirySeconds(expiresAt), CLISignInExpiry::seconds(now));
}

QString CLISignInLongLived::savedLine(const QDateTime& now) const
{
    if (!saved) return QString();
    const std::optional<qint64> days = daysLeft(now);
    if (!days) return QStringLiteral("Long-lived sign-in saved");
    return QStringLiteral("Long-lived sign-in saved \u00B7 expires in ") + QString::number(*days) +
           QStringLiteral(" day") + (*days == 1 ? QString() : QStringLiteral("s"));
}

} // namespace tolvane
