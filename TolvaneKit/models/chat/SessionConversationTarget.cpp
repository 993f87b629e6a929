/*
 * Reads, writes, joins and hashes the three-part address of a conversation. The two decode helpers
 * are shared with SessionConversationSendResponse, so a machine or CLI is read alike in both
 * places.
 */
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QHashFunctions>

namespace tolvane {

QString SessionConversationTarget::workspaceKey() const
{
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

QString SessionConversationTarget::decodeMachine(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString();
}

QString SessionConversationTarget::decodeCli(const QJsonValue& value, const QString& path)
{
    return json::decodeString(value, path);
}

SessionConversationTarget SessionConversationTarget::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Presence is checked by hand because decodeMachine would turn a missing value into the empty
    // id. So "machine": 5 reads as empty, while no "machine" at all fails.
    if (!r.contains(u"machine")) json::fail(r.pathOf(u"machine"), QStringLiteral("missing"));
    SessionConversationTarget t;
    t.machine = decodeMachine(r.raw(u"machine"));
    if (!r.contains(u"cli")) json::fail(r.pathOf(u"cli"), QStringLiteral("missing"));
    t.cli = decodeCli(r.raw(u"cli"), r.pathOf(u"cli"));
    t.id = r.required<QString>(u"id");
    return t;
}

QJsonObject SessionConversationTarget::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}, {QStringLiteral("id"), id}};
}

size_t qHash(const SessionConversationTarget& target, size_t seed) noexcept
{
    // Hashes the same three fields that equality compares, so equal targets get equal hashes.
    return qHashMulti(seed, target.machine, target.cli, target.id);
}

} // namespace tolvane
