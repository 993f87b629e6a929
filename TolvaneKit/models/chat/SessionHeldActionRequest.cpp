/*
 * Builds the body of an action on a held message and words the notice shown when the action fails.
 * Both output forms write the same members.
 */
#include "TolvaneKit/models/chat/SessionHeldActionRequest.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionHeldActionRequest SessionHeldActionRequest::make(const SessionConversationTarget& target,
                                                        const QString& clientEventID, const QString& action)
{
    // Values are matched to fields by position. All five are QString, so reordering the fields in
    // the struct would still compile but swap values.
    return SessionHeldActionRequest{target.machine, target.cli, target.id, clientEventID, action};
}

QJsonObject SessionHeldActionRequest::toJson() const
{
    return json::ObjectWriter()
        .set(QStringLiteral("machine"), machine)
        .set(QStringLiteral("cli"), cli)
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("action"), action)
        .set(QStringLiteral("clientEventId"), clientEventID)
        .toObject();
}

QByteArray SessionHeldActionRequest::toBytes() const
{
    // The bytes come straight from the writer because a QJsonObject does not keep insertion order.
    return json::ObjectWriter()
        .set(QStringLiteral("machine"), machine)
        .set(QStringLiteral("cli"), cli)
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("action"), action)
        .set(QStringLiteral("clientEventId"), clientEventID)
        .toOrderedBytes();
}

QString SessionHeldActionRequest::failureText(const QString& action, const std::optional<QString>& reason)
{
    // Every action other than "cancel" gets the input box wording. A reason that is present but
    // empty is used as it is.
    const QString prefix = action == u"cancel" ? QStringLiteral("Could not cancel: ")
                                               : QStringLiteral("Could not clear the input box: ");
    return prefix + reason.value_or(QStringLiteral("The action did not complete."));
}

} // namespace tolvane
