/*
 * Reads and writes one session entry as JSON, with the required fields in both directions and the
 * optional ones only when present.
 */
#include "TolvaneKit/models/chat/ChatSession.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"


namespace tolvane {

QDateTime ChatSession::createdDate() const
{
    return QDateTime::fromMSecsSinceEpoch(created, Qt::UTC);
}

ChatSession ChatSession::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ChatSession s;
    s.id = r.required<QString>(u"id");
    // Checks for the key first, so a missing "cli" is reported under its own path before its raw
    // value goes to the shared decoder.
    if (!r.has(u"cli")) json::fail(r.pathOf(u"cli"), QStringLiteral("missing"));
    s.cli = SessionConversationTarget::decodeCli(r.raw(u"cli"), r.pathOf(u"cli"));
    s.title = r.required<QString>(u"title");
    s.created = r.required<qint64>(u"created");
    s.count = r.optional<qint64>(u"count");
    s.preview = r.optional<QString>(u"preview");
    return s;
}

QJsonObject ChatSession::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("cli"), cli},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("created"), created}};
    // An unset value leaves its key out instead of writing null, so an absent field stays absent
    // after a round trip.
    if (count) o.insert(QStringLiteral("count"), *count);
    if (preview) o.insert(QStringLiteral("preview"), *preview);
    return o;
}

} // namespace tolvane
