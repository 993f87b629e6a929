#pragma once
// Which owner messages are questions, and which event answers one.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QList>

#include <optional>

namespace tolvane::SessionAnswerAnchorLookup {

/// An owner "user.message" that is not a revision copy, not activity, not a
/// relayed agent message and not the summary a continued session starts with.
bool isOwnerQuestion(const SessionConversationEvent& event);
/// The root id of the event that answers `event`, or none (an open turn has
/// no answer yet).
std::optional<QString> answeredBy(const SessionConversationEvent& event, const QList<SessionConversationEvent>& events,
                                  bool sessionIsIdle);

} // namespace tolvane::SessionAnswerAnchorLookup
