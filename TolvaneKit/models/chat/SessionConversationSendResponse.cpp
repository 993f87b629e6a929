/*
 * Decodes the answer of a chat send and sorts it into one outcome for the caller. Decoding keeps
 * absent fields absent, and evaluate then tests them in a fixed order in which the first hit
 * decides.
 */
#include "TolvaneKit/models/chat/SessionConversationSendResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

bool SessionConversationSendResponse::names(const SessionConversationTarget& target) const
{
    // An absent optional never equals a plain string, so a missing field fails the match even when
    // the target's value is empty.
    return machine == target.machine && cli == target.cli && id == target.id;
}

SessionConversationSendResponse::Outcome
SessionConversationSendResponse::evaluate(const SessionConversationTarget& target, const QString& clientEventID) const
{
    using Kind = Outcome::Kind;
    // Tested ahead of the receipt, so an ok answer for this target that carries both gives Notice.
    if (ok && notice && !notice->isEmpty() && names(target)) return {Kind::Notice, *notice};
    if (!receipt) return {Kind::NoReceipt, error.value_or(QStringLiteral("The server did not return a message receipt."))};
    // Identity comes before status: a "failed" receipt for another send must not mark this one as
    // rejected.
    if (receipt->clientEventID != clientEventID || !names(target))
        return {Kind::Mismatched, QStringLiteral("Not sent: the answer did not match this message.")};
    if (receipt->loweredStatus() == u"failed") {
        // The answer's own error wins, then the receipt's, then this fixed text.
        QString reason = QStringLiteral("The session rejected it.");
        if (error) reason = *error;
        else if (receipt->error) reason = *receipt->error;
        return {Kind::Rejected, QStringLiteral("Message was not delivered: ") + reason};
    }
    return {Kind::Receipt, QString()};
}

SessionConversationSendResponse SessionConversationSendResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionConversationSendResponse s;
    s.ok = r.required<bool>(u"ok");
    if (r.has(u"machine")) s.machine = SessionConversationTarget::decodeMachine(r.raw(u"machine"));
    if (r.has(u"cli")) s.cli = SessionConversationTarget::decodeCli(r.raw(u"cli"), r.pathOf(u"cli"));
    s.id = r.optional<QString>(u"id");
    s.receipt = r.optional<SessionConversationReceipt>(u"receipt");
    s.error = r.optional<QString>(u"error");
    s.notice = r.optional<QString>(u"notice");
    s.nextCursor = r.optional<QString>(u"nextCursor");
    s.userEventID = r.optional<QString>(u"userEventId");
    return s;
}

SessionConversationSendResponse SessionConversationSendResponse::fromBytes(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes));
}

} // namespace tolvane
