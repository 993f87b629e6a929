/*
 * Converts a helper notice from and to JSON, leaving absent optional fields out when writing.
 */
#include "TolvaneKit/models/chat/SessionHelperNotice.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionHelperNotice SessionHelperNotice::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionHelperNotice n;
    n.kind = r.optional<QString>(u"kind");
    const auto status = r.optional<QString>(u"status");
    // Only an absent status falls back; an empty one is kept. With kind "x" and no status, both
    // fields become "x", and toJson then writes both.
    n.status = status ? *status : n.kind.value_or(QString());
    n.helper = r.optional<SessionHelperReport::Helper>(u"helper");
    n.system = r.optional<bool>(u"system");
    n.pageUrl = r.optional<QString>(u"pageUrl");
    return n;
}

QJsonObject SessionHelperNotice::toJson() const
{
    QJsonObject o{{QStringLiteral("status"), status}};
    if (kind) o.insert(QStringLiteral("kind"), *kind);
    if (helper) o.insert(QStringLiteral("helper"), helper->toJson());
    if (system) o.insert(QStringLiteral("system"), *system);
    if (pageUrl) o.insert(QStringLiteral("pageUrl"), *pageUrl);
    return o;
}

} // namespace tolvane
