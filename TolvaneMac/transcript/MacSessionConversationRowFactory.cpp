#include "TolvaneMac/transcript/MacSessionConversationRowFactory.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/presentation/SessionConversationLookupIndex.h"

namespace tolvane::MacSessionConversationRowFactory {

QString retryID(const SessionConversationEvent& receiptEvent)
{
    if (receiptEvent.receipt && receiptEvent.receipt->clientEventID) return *receiptEvent.receipt->clientEventID;
    return receiptEvent.clientEventID.value_or(QString());
}

MacSessionConversationRow plain(const SessionConversationEvent& event, const Context& context)
{
    MacSessionConversationRow row;
    row.event = event;
    row.target = context.target;
    row.canOpenTerminal = context.offersOpenTerminal && CLIKind(context.target.cli).terminalSurfaceAvailable();
    return row;
}

MacSessionConversationRow make(const SessionConversationEvent& event, const SessionConversationLookupIndex& index,
                               const Context& context)
{
    MacSessionConversationRow row = plain(event, context);
    // A receipt row acts on the held copy of the message it reports on: look
    // it up by the receipt's user event id (the index is keyed by the owner
    // message); an owner message row keeps its own (undo send uses it).
    const QString heldKey = event.type == QLatin1String("input.receipt") && event.userEventID
                                ? *event.userEventID
                                : event.eventID;
    row.heldClientEventID = index.heldClientEventID(heldKey);

    if (const std::optional<QString> retryText = index.retryText(event))
        row.sendAgain = MacSessionConversationRow::Resend{*retryText, retryID(event)};

    std::optional<QString> markRetryText;
    std::optional<QString> markRetryOf;
    row.deliveryMark = index.deliveryMark(event);
    if (row.deliveryMark) {
        const SessionConversationEvent& receipt = row.deliveryMark->receipt;
        switch (row.deliveryMark->kind) {
        case SessionDeliveryMark::Kind::notDelivered:
            markRetryText = index.retryText(receipt);
            if (markRetryText) {
                markRetryOf = retryID(receipt);
                row.markSendAgain = MacSessionConversationRow::Resend{*markRetryText, *markRetryOf};
            }
            row.canEdit = true;
            break;
        case SessionDeliveryMark::Kind::notSent:
            if (receipt.receipt && receipt.receipt->clientEventID) row.markTryAgain = *receipt.receipt->clientEventID;
            row.canEdit = true;
            break;
        default: break;
        }
    }

    const bool isLatest = context.latestUserMessageID && *context.latestUserMessageID == event.eventID;
    row.canUndoSend = isLatest;
    row.answerAnchorID = index.answeredBy(event, context.sessionIsIdle);
    if (event.replyTo) row.anchorQuestionText = index.anchorQuestionText(event.replyTo->eventID);
    // Only a receipt has a not-delivered line; the clock, locale and time
    // zone (a file system check each) are read for receipts only.
    if (event.type == QLatin1String("input.receipt") && event.receipt)
        row.notDeliveredContext = index.notDeliveredContext(event, context.now.isValid() ? context.now
                                                                                         : QDateTime::currentDateTimeUtc());
    row.clearedNote = index.clearedNote(event);
    row.isUnsent = context.unsentEventIDs.contains(event.eventID);
    row.isStopped = isLatest && context.deliveryNotice == QStringLiteral("Stopped");
    row.anchorLoading = context.anchorLoadingEventID == event.eventID;
    row.hasAnchorTap = context.offersAnchorTap;
    const QChar separator(0x1F);
    if (!row.heldClientEventID && !row.sendAgain && !markRetryText && !markRetryOf) {
        // Most rows: no payloads, one shared key.
        static const QString noPayloads = QString(3, separator);
        row.closureKey = noPayloads;
    } else {
        row.closureKey = QStringList{row.heldClientEventID.value_or(QString()),
                                     row.sendAgain ? row.sendAgain->text : QString(), markRetryText.value_or(QString()),
                                     markRetryOf.value_or(QString())}
                             .join(separator);
    }
    return row;
}

bool lookupsMayDiffer(const MacSessionConversationRow& made, const SessionConversationEvent& event,
                      const QSet<QString>& changedKeys, const SessionConversationLookupIndex& index)
{
    // A receipt's not-delivered line depends on the time of each build.
    if (event.type == QLatin1String("input.receipt") && event.receipt) return true;
    if (changedKeys.isEmpty()) return false;
    const auto changed = [&](const std::optional<QString>& key) { return key && changedKeys.contains(*key); };
    // The held copy, delivery mark, cleared note and answer are found by the
    // event's own id, its client id or the message a receipt reports on.
    if (changedKeys.contains(event.eventID) || changed(event.clientEventID) || changed(event.userEventID) ||
        changed(SessionConversationLookupIndex::sendKey(event)))
        return true;
    // The mark's retry text comes from the message its receipt reports on.
    if (made.deliveryMark) {
        const SessionConversationEvent& receipt = made.deliveryMark->receipt;
        if (changed(receipt.userEventID) || changed(SessionConversationLookupIndex::sendKey(receipt))) return true;
    }
    // An answer is named by its root: the linked answer's, or the root
    // found before (a revision naming it could give it another).
    if (changed(event.answeredBy) || changed(made.answerAnchorID)) return true;
    // The question a reply names: its text, found through the root.
    if (event.replyTo && (changedKeys.contains(event.replyTo->eventID) ||
                          changedKeys.contains(index.rootID(event.replyTo->eventID))))
        return true;
    return false;
}

std::optional<QSet<QString>> rowsChangedBetween(const Context& before, const Context& now)
{
    if (before.target != now.target || before.sessionIsIdle != now.sessionIsIdle ||
        before.offersOpenTerminal != now.offersOpenTerminal || before.offersAnchorTap != now.offersAnchorTap)
        return std::nullopt;
    QSet<QString> ids;
    const auto add = [&](const std::optional<QString>& id) {
        if (id) ids.insert(*id);
    };
    // Undo send and "Stopped" belong to the newest owner message.
    if (before.latestUserMessageID != now.latestUserMessageID || before.deliveryNotice != now.deliveryNotice) {
        add(before.latestUserMessageID);
        add(now.latestUserMessageID);
    }
    if (before.unsentEventIDs != now.unsentEventIDs) {
        for (const QString& id : before.unsentEventIDs)
            if (!now.unsentEventIDs.contains(id)) ids.insert(id);
        for (const QString& id : now.unsentEventIDs)
            if (!before.unsentEventIDs.contains(id)) ids.insert(id);
    }
    if (before.anchorLoadingEventID != now.anchorLoadingEventID) {
        add(before.anchorLoadingEventID);
        add(now.anchorLoadingEventID);
    }
    return ids;
}

} // namespace tolvane::MacSessionConversationRowFactory
