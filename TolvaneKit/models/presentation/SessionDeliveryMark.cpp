/*
 * Finds the receipt that reports on a user message and turns its status and stage into a kind with
 * a fixed label. The lookup walks the event list from the end and hands the first matching receipt
 * to make(), which alone decides the kind. Nothing is kept between calls.
 */
#include "TolvaneKit/models/presentation/SessionDeliveryMark.h"

namespace tolvane {

QString SessionDeliveryMark::label(Kind kind)
{
    switch (kind) {
    case Kind::delivered: return QStringLiteral("✓ Delivered");
    case Kind::sent: return QStringLiteral("✓ Sent");
    case Kind::queued: return QStringLiteral("Queued");
    case Kind::pending: return QStringLiteral("Confirmation pending");
    case Kind::waiting: return QStringLiteral("Waiting for the CLI");
    case Kind::notDelivered: return QStringLiteral("Not delivered");
    case Kind::sending: return QStringLiteral("Sending…");
    case Kind::notSent: return QStringLiteral("Not sent");
    }
    // Reached only for a value outside the enum, since each enumerator returns above.
    return QString();
}

std::optional<SessionDeliveryMark> SessionDeliveryMark::make(const SessionConversationEvent& receiptEvent)
{
    if (!receiptEvent.receipt) return std::nullopt;
    const SessionConversationReceipt& r = *receiptEvent.receipt;
    const QString s = r.loweredStatus();
    std::optional<Kind> kind;
    // The order matters: waiting for the turn end wins over any status, and "delivered" is tested
    // before the outcome_unknown stage, so a delivered receipt keeps its mark. An "accepted"
    // status with stage terminal_written reads as sent, with outcome_unknown as pending, otherwise
    // as queued.
    if (r.isQueuedUntilTurnEnd()) kind = Kind::queued;
    else if (s == u"failed") kind = Kind::notDelivered;
    else if (s == u"not_sent") kind = Kind::notSent;
    else if (s == u"sending") kind = Kind::sending;
    else if (s == u"held") kind = Kind::waiting;
    else if (s == u"delivered") kind = Kind::delivered;
    else if (r.stage == QStringLiteral("outcome_unknown")) kind = Kind::pending;
    else if (s == u"acceptance_unconfirmed") kind = Kind::pending;
    else if (s == u"accepted") kind = r.stage == QStringLiteral("terminal_written") ? Kind::sent : Kind::queued;
    if (!kind) return std::nullopt;
    return SessionDeliveryMark{*kind, receiptEvent};
}

std::optional<SessionDeliveryMark> SessionDeliveryMark::mark(const SessionConversationEvent& message,
                                                             const QList<SessionConversationEvent>& events)
{
    if (message.type != u"user.message") return std::nullopt;
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        const SessionConversationEvent& e = *it;
        if (e.type != u"input.receipt") continue;
        // A receipt that names a user event is matched by that ID alone; on a mismatch its client
        // ID is not tried.
        if (e.userEventID) {
            if (*e.userEventID == message.eventID) return make(e);
            continue;
        }
        const std::optional<QString> key =
            e.receipt && e.receipt->clientEventID ? e.receipt->clientEventID : e.clientEventID;
        // Both IDs must be present, so two missing ones do not count as equal. The first match
        // ends the scan even if make() gives no mark.
        if (key && message.clientEventID && *key == *message.clientEventID) return make(e);
    }
    return std::nullopt;
}

} // namespace tolvane
