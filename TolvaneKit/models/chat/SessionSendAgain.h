#pragma once
// Rules around the delivery of owner messages: the text a failed message is
// sent again with, superseded receipt rows, alert rows and the cleared-input
// note. Pure; any thread.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <optional>

namespace tolvane::SessionSendAgain {

struct ClearedNote {
    QString text;
    std::optional<QString> copy;
    bool operator==(const ClearedNote&) const = default;
};

/// The send key of a receipt event: the receipt's client id, else the event's.
std::optional<QString> messageKey(const SessionConversationEvent& receiptEvent);
/// The owner message a receipt event belongs to (by user event id, else by key).
std::optional<SessionConversationEvent> message(const SessionConversationEvent& receiptEvent,
                                                const QList<SessionConversationEvent>& events);

std::optional<QString> retryText(const SessionConversationEvent& event, const QList<SessionConversationEvent>& events);
QSet<QString> supersededReceipts(const QList<SessionConversationEvent>& events);
bool isAlert(const SessionConversationEvent& event);
std::optional<ClearedNote> clearedNote(const SessionConversationEvent& event,
                                       const QList<SessionConversationEvent>& events);
ClearedNote formatClearedNote(const SessionConversationReceipt::ClearedInput& cleared);

} // namespace tolvane::SessionSendAgain
