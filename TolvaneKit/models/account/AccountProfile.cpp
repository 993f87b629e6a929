#include "TolvaneKit/models/account/AccountProfile.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

AccountProfile AccountProfile::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AccountProfile p;
    p.account = r.required<QString>(u"account");
    p.displayName = r.required<QString>(u"displayName");
    p.appearance = r.optional<QString>(u"appearance");
    p.avatarDataURL = r.optional<QString>(u"avatarDataURL");
    p.sendWhileWorking = r.optional<QString>(u"sendWhileWorking");
    p.helperMessages = r.optional<QString>(u"helperMessages");
    p.revision = r.required<qint64>(u"revision");
    return p;
}

QJsonObject AccountProfile::toJson() const
{
    QJsonObject o{{QStringLiteral("account"), account}, {QStringLiteral("displayName"), displayName}};
    if (appearance) o.insert(QStringLiteral("appearance"), *appearance);
    if (avatarDataURL) o.insert(QStringLiteral("avatarDataURL"), *avatarDataURL);
    if (sendWhileWorking) o.insert(QStringLiteral("sendWhileWorking"), *sendWhileWorking);
    if (helperMessages) o.insert(QStringLiteral("helperMessages"), *helperMessages);
    o.insert(QStringLiteral("revision"), revision);
    return o;
}

} // namespace tolvane
