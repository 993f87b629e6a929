/*
 * Builds the body of a chat send and turns it into JSON. forSend and forSendAgain both start from
 * make with a newly generated event id, then set the fields that tell a first send from a repeat.
 * Both output forms go through one shared writer, so they follow the same presence rules.
 * SessionConversationSendResponse::evaluate compares the receipt with this event id, so the caller
 * must keep it until the answer is read.
 */
#include "TolvaneKit/models/chat/SessionConversationSendRequest.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QUuid>

namespace tolvane {

namespace {

// The order of the calls is the member order of toBytes, so moving a line changes the bytes sent.
json::ObjectWriter writer(const SessionConversationSendRequest& r)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), r.machine)
        .set(QStringLiteral("cli"), r.cli)
        .set(QStringLiteral("id"), r.id)
        .set(QStringLiteral("text"), r.text);
    // A present but empty list would still be written, as []; forSend avoids that by leaving the
    // optional unset.
    if (r.attachmentIds) w.set(QStringLiteral("attachmentIds"), QJsonArray::fromStringList(*r.attachmentIds));
    w.setOptional(QStringLiteral("retryOf"), r.retryOf);
    w.setOptional(QStringLiteral("inputMode"), r.inputMode);
    // QJsonValue explicitly: a bare bool would pick the int overload and write 1/0.
    w.set(QStringLiteral("acceptFirst"), QJsonValue(r.acceptFirst));
    w.setOptional(QStringLiteral("undoOf"), r.undoOf);
    w.set(QStringLiteral("clientEventId"), r.clientEventID);
    return w;
}

} // namespace

SessionConversationSendRequest SessionConversationSendRequest::make(const SessionConversationTarget& target,
                                                                    const QString& text, const QString& clientEventID)
{
    SessionConversationSendRequest r;
    r.machine = target.machine;
    r.cli = target.cli;
    r.id = target.id;
    r.text = text;
    r.clientEventID = clientEventID;
    return r;
}

std::optional<QString> SessionConversationSendRequest::defaultInputMode(const QString& cli)
{
    if (cli == u"tolvane") return QStringLiteral("steer");
    if (cli == u"claude" || cli == u"codex") return QStringLiteral("auto");
    return std::nullopt;
}

QString SessionConversationSendRequest::freshClientEventID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

SessionConversationSendRequest SessionConversationSendRequest::forSend(const SessionConversationTarget& target,
                                                                       const QString& text,
                                                                       const QStringList& attachmentIds, bool queue,
                                                                       const std::optional<QString>& undoOf)
{
    SessionConversationSendRequest r = make(target, text, freshClientEventID());
    if (!attachmentIds.isEmpty()) r.attachmentIds = attachmentIds;
    // Queueing wins over the CLI default: "codex" gives "queue" when queue is true and "auto" when
    // it is false. An unlisted CLI that is not queued gets no inputMode.
    r.inputMode = queue ? std::optional<QString>(QStringLiteral("queue")) : defaultInputMode(target.cli);
    r.acceptFirst = true;
    r.undoOf = undoOf;
    return r;
}

SessionConversationSendRequest SessionConversationSendRequest::forSendAgain(const SessionConversationTarget& target,
                                                                            const QString& text,
                                                                            const QString& retryOf)
{
    // The repeat needs its own id: a late receipt for the failed attempt then counts as mismatched
    // instead of settling this one.
    SessionConversationSendRequest r = make(target, text, freshClientEventID());
    r.retryOf = retryOf;
    r.inputMode = defaultInputMode(target.cli);
    return r;
}

QJsonObject SessionConversationSendRequest::toJson() const
{
    return writer(*this).toObject();
}

QByteArray SessionConversationSendRequest::toBytes() const
{
    return writer(*this).toOrderedBytes();
}

} // namespace tolvane
