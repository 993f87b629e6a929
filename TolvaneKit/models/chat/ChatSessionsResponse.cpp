/*
 * Converts the session list between JSON and structs, leaving each entry to its own conversion.
 */
#include "TolvaneKit/models/chat/ChatSessionsResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

ChatSessionsResponse ChatSessionsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return ChatSessionsResponse{r.required<QList<ChatSession>>(u"sessions")};
}

QJsonObject ChatSessionsResponse::toJson() const
{
    QJsonArray list;
    // Keeps the list's order; no sessions still write an empty array, as reading requires the key.
    for (const ChatSession& s : sessions) list.append(s.toJson());
    return QJsonObject{{QStringLiteral("sessions"), list}};
}

} // namespace tolvane
