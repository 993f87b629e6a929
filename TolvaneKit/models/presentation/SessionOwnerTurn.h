#pragma once
// Owner turns: which rows of each owner turn are narration, which rows count
// as input that starts or interrupts a turn, and which outputs answer a given
// owner message. Pure; any thread.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <span>

namespace tolvane::SessionOwnerTurn {

/// Event ids (and roots) of the narration rows of owner turns.
QSet<QString> narrationGroupEventIDs(const QList<SessionConversationEvent>& events);
/// The same before its last step: the turns' narration rows, the newest
/// output still among them.
QSet<QString> narrationPass(std::span<const SessionConversationEvent> events);
/// The last step: the newest output of `events` (and its root) is no narration.
void removeLastOutput(QSet<QString>& narration, std::span<const SessionConversationEvent> events);

struct Outputs {
    QList<SessionConversationEvent> events;
    bool closed = false;
};
/// The outputs that answer `owner` and whether its turn is closed.
Outputs outputs(const SessionConversationEvent& owner, const QList<SessionConversationEvent>& events,
                bool closeWhenIdle);

bool isInputRow(const SessionConversationEvent& event);

} // namespace tolvane::SessionOwnerTurn
