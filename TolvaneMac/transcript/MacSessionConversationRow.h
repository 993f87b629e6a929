#pragma once
// What one event row of a conversation transcript draws and which actions it
// offers, resolved by the row factory from the lookup index. A plain value:
// the row widget never reads the store or the index, and reports the owner's
// actions through signals that carry this value's payloads (the retry text,
// the held id, the mark). Two rows are equal when everything they show and
// every payload their actions would use are equal.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionSendAgain.h"
#include "TolvaneKit/models/presentation/SessionDeliveryMark.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct MacSessionConversationRow {
    /// A text to send again and the id of the send it retries.
    struct Resend {
        QString text;
        QString retryOf;
        bool operator==(const Resend&) const = default;
    };

    SessionConversationEvent event;
    SessionConversationTarget target;
    /// The CLI has a terminal surface and the transcript offers to open it.
    bool canOpenTerminal = false;
    /// "Send again" of a failed receipt.
    std::optional<Resend> sendAgain;
    /// Client event id of the held copy ("clear_and_send" / "cancel" act on it).
    std::optional<QString> heldClientEventID;
    std::optional<QString> notDeliveredContext;
    std::optional<SessionSendAgain::ClearedNote> clearedNote;
    std::optional<SessionDeliveryMark> deliveryMark;
    std::optional<Resend> markSendAgain;
    /// "Try again" of a not-sent mark: the client event id to post again.
    std::optional<QString> markTryAgain;
    bool canEdit = false;
    bool canUndoSend = false;
    bool isUnsent = false;
    bool isStopped = false;
    bool anchorLoading = false;
    std::optional<QString> answerAnchorID;
    std::optional<QString> anchorQuestionText;
    bool hasAnchorTap = false;
    /// The action payloads joined by U+001F (held id, retry text, mark retry
    /// text, mark retry id): rows whose actions would act differently differ.
    QString closureKey;

    bool operator==(const MacSessionConversationRow&) const = default;
};

} // namespace tolvane
