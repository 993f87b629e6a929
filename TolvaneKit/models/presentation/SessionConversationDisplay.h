#pragma once
// The display rules of conversation events: visibility, role, provenance,
// title and shown text of a row, the cleaning of activity text, the owner's
// visible text, fenced-code segments and the merging of event lists. Pure;
// any thread.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/presentation/SessionConversationContentSegment.h"
#include "TolvaneKit/models/presentation/SessionConversationEventPresentation.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace tolvane::SessionConversationDisplay {

SessionConversationEventPresentation presentation(const SessionConversationEvent& event);
bool isObservedFallback(const SessionConversationEventPresentation& presentation);
bool isVisibleInConversation(const SessionConversationEvent& event, bool showHelperTraffic);
/// `source` "pane", "terminal" or "transcript".
bool isRecordedTerminalOutput(const SessionConversationEvent& event);
bool isTerminalFallback(const SessionConversationEvent& event);
bool isThinking(const SessionConversationEvent& event);
bool isActivity(const SessionConversationEvent& event);

/// Terminal escapes and control characters removed; trimmed.
QString sanitizeActivityFull(const QString& text);
/// The trimmed text, or the trimmed part inside <USER_REQUEST>…</USER_REQUEST>.
QString visibleUserContent(const QString& text);
/// Removes ".cli-attachments" paths that name one of the message's own cards.
QString removeCliAttachmentPaths(const QString& text, const QList<SessionMessageAttachment>& cards);
QList<SessionConversationContentSegment> contentSegments(const QString& text);
/// Incoming events replace existing events with the same id, new ones are
/// added, and the result is put in time order.
QList<SessionConversationEvent> merged(const QList<SessionConversationEvent>& existing,
                                       const QList<SessionConversationEvent>& incoming);
/// Ids of 13 characters or more become the first 6, "…" and the last 4.
QString shortID(const QString& id);

} // namespace tolvane::SessionConversationDisplay
