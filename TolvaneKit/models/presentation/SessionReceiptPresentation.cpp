/*
 * Decides which delivery receipts a conversation hides, testing trouble before status so that a
 * "delivered" receipt with an error still shows.
 */
#include "TolvaneKit/models/presentation/SessionReceiptPresentation.h"

namespace tolvane::SessionReceiptPresentation {

bool isRoutineConfirmation(const SessionConversationReceipt& receipt)
{
    if (receipt.stage == QStringLiteral("outcome_unknown")) return false;
    if (receipt.error && !receipt.error->isEmpty()) return false;
    const QString s = receipt.loweredStatus();
    if (s == u"delivered" || s == u"sending") return true;
    return s == u"accepted" && receipt.stage == QStringLiteral("terminal_written");
}

bool isVisibleInConversation(const SessionConversationEvent& event)
{
    if (event.type != u"input.receipt" || !event.receipt) return true;
    // Tested before the routine check, so "not_sent" stays hidden even when the receipt carries an
    // error.
    if (event.receipt->loweredStatus() == u"not_sent") return false;
    return !isRoutineConfirmation(*event.receipt);
}

} // namespace tolvane::SessionReceiptPresentation
