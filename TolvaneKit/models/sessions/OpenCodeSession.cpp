/*
 * Decodes one OpenCode conversation from JSON, turning its update time into a UTC date when one
 * can be read.
 */
#include "TolvaneKit/models/sessions/OpenCodeSession.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionDateParser.h"

namespace tolvane {

OpenCodeSession OpenCodeSession::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    OpenCodeSession s;
    s.id = r.required<QString>(u"id");
    s.title = r.value<QString>(u"title", QString());
    s.workspace = r.optional<QString>(u"workspace");
    s.model = r.optional<QString>(u"model");
    const QJsonValue updated = r.raw(u"updatedAt");
    // Dividing here keeps numbers away from the size test that texts go through: the number 5000
    // is five seconds, while the text "5000" is 5000 seconds.
    if (updated.isDouble()) s.updatedAt = SessionDateParser::dateFromSeconds(updated.toDouble() / 1000);
    else if (updated.isString()) s.updatedAt = SessionDateParser::parse(updated.toString());
    return s;
}

QDateTime OpenCodeSession::created() const
{
    return updatedAt.value_or(SessionDateParser::distantPast());
}

} // namespace tolvane
