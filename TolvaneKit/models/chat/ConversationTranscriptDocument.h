#pragma once
// A conversation as a list of readable turns, with a subtitle line and
// one-line summaries. Pure; any thread.

#include "TolvaneKit/models/chat/ConversationTranscriptTurn.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/sessionactions/ChatStoreBubble.h"

#include <QtCore/QList>

namespace tolvane::ConversationTranscriptDocument {

QList<ConversationTranscriptTurn> turns(const QList<SessionConversationEvent>& events, const QString& assistantName,
                                        const std::optional<QString>& userName);
QList<ConversationTranscriptTurn> turns(const QList<ChatStoreBubble>& bubbles, const QString& assistantName,
                                        const std::optional<QString>& userName);
/// "<title> · <provider> · <n> turn(s)", counting message turns.
QString subtitle(const QString& title, const QString& provider, const QList<ConversationTranscriptTurn>& turns);
/// White space runs made single spaces, trimmed, at most 140 characters.
QString summary(const QString& text);
std::optional<QDateTime> date(const std::optional<QString>& text);

} // namespace tolvane::ConversationTranscriptDocument
