#pragma once
// The delivery mark under an owner message, made from the newest receipt that
// reports on it.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QList>

#include <optional>

namespace tolvane {

struct SessionDeliveryMark {
    enum class Kind { delivered, sent, queued, pending, waiting, notDelivered, sending, notSent };

    Kind kind = Kind::delivered;
    /// The receipt event the mark was made from.
    SessionConversationEvent receipt;

    static QString label(Kind kind);
    QString label() const { return label(kind); }

    /// The mark of a receipt event (none without a receipt or for a status
    /// that maps to no mark).
    static std::optional<SessionDeliveryMark> make(const SessionConversationEvent& receiptEvent);
    /// The mark of an owner message, by a scan for its newest receipt.
    static std::optional<SessionDeliveryMark> mark(const SessionConversationEvent& message,
                                                   const QList<SessionConversationEvent>& events);

    bool operator==(const SessionDeliveryMark&) const = default;
};

} // namespace tolvane
