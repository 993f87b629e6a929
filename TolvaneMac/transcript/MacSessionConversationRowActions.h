#pragma once
// What an event row asks of its conversation when the owner acts: each call
// carries the payload the row factory resolved (retry text and id, held id,
// mark), so the row itself never reads the store. The surface implements it
// over the session's conversation store.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/presentation/SessionDeliveryMark.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class MacSessionConversationRowActions {
public:
    virtual ~MacSessionConversationRowActions() = default;
    virtual QCoro::Task<bool> sendAgain(QString text, QString retryOf) = 0;
    virtual QCoro::Task<bool> heldAction(QString clientEventID, QString act) = 0;
    virtual QCoro::Task<bool> tryAgain(QString clientEventID) = 0;
    virtual void edit(SessionDeliveryMark mark) = 0;
    virtual void openTerminal() = 0;
    virtual void anchorTap(QString targetEventID, QString sourceEventID) = 0;
    /// Takes back the owner's latest message (and its held copy, if any).
    virtual void undoSend(SessionConversationEvent, std::optional<QString>) {}
};

} // namespace tolvane
