/*
 * Decodes a session with its messages from JSON, passing the path along so that errors can name
 * the field concerned.
 */
#include "TolvaneKit/models/chat/ChatSessionDetail.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

namespace tolvane {

ChatSessionDetail ChatSessionDetail::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ChatSessionDetail d;
    d.id = r.required<QString>(u"id");
    // The raw value goes to a decoder of its own, so absence is reported here first.
    if (!r.has(u"cli")) json::fail(r.pathOf(u"cli"), QStringLiteral("missing"));
    d.cli = SessionConversationTarget::decodeCli(r.raw(u"cli"), r.pathOf(u"cli"));
    d.title = r.required<QString>(u"title");
    d.model = r.optional<QString>(u"model");
    d.messages = r.required<QList<ChatMessage>>(u"messages");
    return d;
}

} // namespace tolvane
