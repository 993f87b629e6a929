/*
 * Converts a helper's report and its nested helper from and to JSON. Reading needs status and
 * summary, while details and helper may be absent. SessionHelperNotice reuses the nested helper's
 * conversions.
 */
#include "TolvaneKit/models/chat/SessionHelperReport.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionHelperReport::Helper SessionHelperReport::Helper::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return Helper{r.optional<QString>(u"title")};
}

QJsonObject SessionHelperReport::Helper::toJson() const
{
    QJsonObject o;
    // A helper without a title is written as {}, so the report still shows that a helper was
    // present.
    if (title) o.insert(QStringLiteral("title"), *title);
    return o;
}

SessionHelperReport SessionHelperReport::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionHelperReport h;
    h.status = r.required<QString>(u"status");
    h.summary = r.required<QString>(u"summary");
    h.details = r.optional<QString>(u"details");
    h.helper = r.optional<Helper>(u"helper");
    return h;
}

QJsonObject SessionHelperReport::toJson() const
{
    QJsonObject o{{QStringLiteral("status"), status}, {QStringLiteral("summary"), summary}};
    // Left out when absent, not written as null.
    if (details) o.insert(QStringLiteral("details"), *details);
    if (helper) o.insert(QStringLiteral("helper"), helper->toJson());
    return o;
}

} // namespace tolvane
