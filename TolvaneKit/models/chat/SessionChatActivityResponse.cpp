/*
 * Parses the answer to an activity request and hands out its reading only after checking it
 * against the session that was asked about. Parsing alone does not look at the value of `ok` or
 * the identity, so callers take the reading through the validation.
 */
#include "TolvaneKit/models/chat/SessionChatActivityResponse.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIError.h"

namespace tolvane {

SessionChatActivity SessionChatActivityResponse::validated(const SessionConversationTarget& target) const
{
    // All three identity fields must match, since the same id can occur under another machine or
    // CLI.
    if (ok && machine == target.machine && cli == target.cli && id == target.id) return activity;
    throw APIError::decoding(QStringLiteral("session activity"),
                             error.value_or(QStringLiteral("Activity response identity mismatch")));
}

SessionChatActivityResponse SessionChatActivityResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionChatActivityResponse a;
    a.ok = r.required<bool>(u"ok");
    a.machine = r.required<QString>(u"machine");
    a.cli = r.required<QString>(u"cli");
    a.id = r.required<QString>(u"id");
    a.activity = r.required<SessionChatActivity>(u"activity");
    a.error = r.optional<QString>(u"error");
    return a;
}

SessionChatActivityResponse SessionChatActivityResponse::fromBytes(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes));
}

} // namespace tolvane
