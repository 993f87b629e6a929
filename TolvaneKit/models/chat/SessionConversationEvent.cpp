#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/ConversationJson.h"
#include "TolvaneKit/models/presentation/SessionEventCardsLog.h"

#include <QtCore/QSet>

#include <algorithm>

namespace tolvane {

namespace {

// Lenient readers: anything but the expected kind gives absent.
std::optional<QString> lenientText(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    if (v.isString()) return v.toString();
    return std::nullopt;
}

std::optional<bool> lenientBool(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    if (v.isBool()) return v.toBool();
    return std::nullopt;
}

// An optional text member of a lenient carrier: absent/null is fine, another
// kind makes the carrier unreadable.
bool optionalTextMember(const QJsonObject& o, QLatin1String key, std::optional<QString>& out)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

} // namespace

bool SessionConversationEvent::isFailedTurn() const
{
    return type == u"error" && code == QStringLiteral("turn_failed");
}

SessionConversationEvent SessionConversationEvent::folded(const SessionConversationEvent& base) const
{
    SessionConversationEvent out = *this;
    out.eventID = base.eventID;
    out.at = base.at;
    out.revisionOf.reset();
    if (!out.replyTo) out.replyTo = base.replyTo;
    if (!out.answeredBy) out.answeredBy = base.answeredBy;
    if (!out.userTurn) out.userTurn = base.userTurn;
    if (!out.renderAs) out.renderAs = base.renderAs;
    if (!out.turnNarration) out.turnNarration = base.turnNarration;

    QStringList ids;
    ids.reserve(base.revisionEventIDs.size() + revisionEventIDs.size() + 2);
    ids << base.revisionEventIDs << base.eventID << revisionEventIDs << eventID;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ids.removeAll(base.eventID);
    out.revisionEventIDs = ids;
    return out;
}

QList<SessionMessageAttachment> SessionConversationEvent::cards() const
{
    QList<SessionMessageAttachment> out;
    QSet<QString> seen;
    auto add = [&](const std::optional<QList<SessionMessageAttachment>>& list) {
        if (!list) return;
        for (const SessionMessageAttachment& a : *list) {
            if (seen.contains(a.attachmentId)) continue;
            seen.insert(a.attachmentId);
            out.append(a);
        }
    };
    add(attachments);
    if (type == u"user.message" || type == u"assistant.output") add(pathAttachments);
    return out;
}

SessionConversationEvent SessionConversationEvent::fromJson(const QJsonValue& value, const QString& path)
{
    using namespace ConversationJson;
    if (!value.isObject()) json::decodeObject(value, path);
    const QJsonObject o = value.toObject();
    SessionConversationEvent e;
    e.eventID = reqText(o, QLatin1String("eventId"), path);
    e.at = optText(o, QLatin1String("at"), path);
    if (!e.at) e.at = optText(o, QLatin1String("createdAt"), path);
    if (!e.at) e.at = optText(o, QLatin1String("timestamp"), path);
    e.type = reqText(o, QLatin1String("type"), path);
    e.source = reqText(o, QLatin1String("source"), path);
    e.content = optText(o, QLatin1String("content"), path);
    e.receipt = optObject<SessionConversationReceipt>(o, QLatin1String("receipt"), path);
    e.displayContent = optText(o, QLatin1String("displayContent"), path);
    const QJsonValue attachments = o.value(QLatin1String("attachments"));
    if (!attachments.isUndefined() && !attachments.isNull())
        e.attachments = json::decodeList<SessionMessageAttachment>(attachments, json::keyPath(path, u"attachments"));
    e.pathAttachments = SessionEventCardsLog::decode(o, e.eventID);
    e.helperReport = optObject<SessionHelperReport>(o, QLatin1String("helperReport"), path);
    e.helperNotice = optObject<SessionHelperNotice>(o, QLatin1String("helperNotice"), path);
    e.revisionOf = optText(o, QLatin1String("revisionOf"), path);
    if (!e.revisionOf) e.revisionOf = optText(o, QLatin1String("replacesEventId"), path);
    const QJsonValue revisions = o.value(QLatin1String("revisionEventIDs"));
    if (!revisions.isUndefined() && !revisions.isNull())
        e.revisionEventIDs = json::decode<QStringList>(revisions, json::keyPath(path, u"revisionEventIDs"));
    e.code = optText(o, QLatin1String("code"), path);
    e.clientEventID = optText(o, QLatin1String("clientEventId"), path);
    e.userEventID = optText(o, QLatin1String("userEventId"), path);
    e.undoOf = optText(o, QLatin1String("undoOf"), path);

    e.origin = lenientText(o, QLatin1String("origin"));
    const QJsonValue from = o.value(QLatin1String("from"));
    if (from.isObject()) {
        const QJsonObject f = from.toObject();
        std::optional<QString> title, cli;
        if (optionalTextMember(f, QLatin1String("title"), title) && optionalTextMember(f, QLatin1String("cli"), cli)) {
            e.fromTitle = title;
            e.fromCLI = cli;
        }
    }
    const QJsonValue reply = o.value(QLatin1String("replyTo"));
    if (reply.isObject()) {
        const QJsonObject ro = reply.toObject();
        const QJsonValue id = ro.value(QLatin1String("eventId"));
        const QJsonValue origin = ro.value(QLatin1String("origin"));
        if (id.isString() && origin.isString()) e.replyTo = SessionReplyTo{id.toString(), origin.toString()};
    }
    e.answeredBy = lenientText(o, QLatin1String("answeredBy"));
    e.userTurn = lenientBool(o, QLatin1String("userTurn"));
    e.renderAs = lenientText(o, QLatin1String("renderAs"));
    e.turnNarration = lenientBool(o, QLatin1String("turnNarration"));
    return e;
}

QJsonObject SessionConversationEvent::toJson() const
{
    auto list = [](const QList<SessionMessageAttachment>& items) {
        QJsonArray a;
        for (const SessionMessageAttachment& item : items) a.append(item.toJson());
        return a;
    };
    QJsonObject o;
    o.insert(QStringLiteral("eventId"), eventID);
    if (at) o.insert(QStringLiteral("at"), *at);
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("source"), source);
    if (content) o.insert(QStringLiteral("content"), *content);
    if (receipt) o.insert(QStringLiteral("receipt"), receipt->toJson());
    if (displayContent) o.insert(QStringLiteral("displayContent"), *displayContent);
    if (attachments) o.insert(QStringLiteral("attachments"), list(*attachments));
    if (pathAttachments) o.insert(QStringLiteral("pathAttachments"), list(*pathAttachments));
    if (helperReport) o.insert(QStringLiteral("helperReport"), helperReport->toJson());
    if (helperNotice) o.insert(QStringLiteral("helperNotice"), helperNotice->toJson());
    if (revisionOf) o.insert(QStringLiteral("revisionOf"), *revisionOf);
    if (!revisionEventIDs.isEmpty())
        o.insert(QStringLiteral("revisionEventIDs"), QJsonArray::fromStringList(revisionEventIDs));
    if (code) o.insert(QStringLiteral("code"), *code);
    if (clientEventID) o.insert(QStringLiteral("clientEventId"), *clientEventID);
    if (userEventID) o.insert(QStringLiteral("userEventId"), *userEventID);
    if (undoOf) o.insert(QStringLiteral("undoOf"), *undoOf);
    if (origin) o.insert(QStringLiteral("origin"), *origin);
    if (replyTo) o.insert(QStringLiteral("replyTo"), replyTo->toJson());
    if (answeredBy) o.insert(QStringLiteral("answeredBy"), *answeredBy);
    if (userTurn) o.insert(QStringLiteral("userTurn"), *userTurn);
    if (renderAs) o.insert(QStringLiteral("renderAs"), *renderAs);
    if (turnNarration) o.insert(QStringLiteral("turnNarration"), *turnNarration);
    if (fromTitle || fromCLI) {
        QJsonObject from;
        if (fromTitle) from.insert(QStringLiteral("title"), *fromTitle);
        if (fromCLI) from.insert(QStringLiteral("cli"), *fromCLI);
        o.insert(QStringLiteral("from"), from);
    }
    return o;
}

} // namespace tolvane
