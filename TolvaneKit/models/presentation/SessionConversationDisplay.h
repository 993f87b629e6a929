#pragma once
// The display rules of conversation events: visibility, role, provenance,
// title and shown text of a row, the cleaning of activity text, the owner's
// visible text, fenced-code segments and the merging of event lists. Pure;
// any thread.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/presentation/SessionConversationContentSegment.h"
#include "TolvaneKit/models/presentation/SessionConversationEventPresentation.h"
#include "TolvaneKit/models/presentation/SessionMarkdownBlock.h"
#include "TolvaneKit/models/presentation/SessionTerminalActivitySummary.h"
#include "TolvaneKit/models/chat/ReadableText.h"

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

// Message blocks --------------------------------------------------------------

/// The deepest quote nesting still read as a quote.
inline constexpr int maxQuoteDepth = 4;

/// The blocks of a message text, from the process-wide render cache when
/// there. With `html` true an HTML reply is converted as HTML; otherwise, and
/// for any text that is not an HTML reply, the markdown line parser runs.
QList<SessionMarkdownBlock> markdownBlocks(const QString& text, bool html);
/// The uncached markdown line parser.
QList<SessionMarkdownBlock> parseMarkdownBlocks(const QString& text, int quoteDepth = 0);
/// The inside of a message that is one fenced block; else the trimmed text.
QString fencedCodeContent(const QString& text);
/// Inline markdown as styled text, with web addresses made links.
ReadableText markdownContent(const QString& text);

// Terminal and thinking previews ----------------------------------------------

/// Terminal output cleaned into one line; none when no letter is left. At most
/// 360 characters.
std::optional<QString> sanitizeTerminalFallback(const QString& text);
std::optional<QString> terminalSummary(const SessionConversationEvent& event);
/// At most 180 characters; "Terminal activity is available." when only a
/// status line was left.
std::optional<QString> terminalActivityPreview(const SessionConversationEvent& event);
std::optional<SessionTerminalActivitySummary> terminalActivitySummary(const QList<SessionConversationEvent>& events);
std::optional<SessionThinkingActivitySummary> thinkingActivitySummary(const QList<SessionConversationEvent>& events);

} // namespace tolvane::SessionConversationDisplay
