#pragma once
// A message text as an HTML fragment and as plain text, for the copy actions
// of a message. Both are built from the message's blocks (HTML replies
// already converted). Nothing here touches the clipboard. Pure; any thread.

#include "TolvaneKit/models/presentation/SessionMarkdownBlock.h"

#include <QtCore/QString>

#include <functional>

namespace tolvane {

struct SessionConversationEvent;

namespace MessageCopyFormats {

QString html(const QString& text);
/// Trimmed of white space and line breaks at both ends.
QString plain(const QString& text);
/// The same forms of blocks already parsed; `fromHtml` when they come from
/// an HTML reply (their backslash escapes are then read back).
QString htmlOf(const QList<SessionMarkdownBlock>& blocks, bool fromHtml);
QString plainOf(const QList<SessionMarkdownBlock>& blocks, bool fromHtml);

} // namespace MessageCopyFormats

/// The text of one message on its way to a copy step.
struct MessageCopyPayload {
    QString text;

    MessageCopyPayload() = default;
    explicit MessageCopyPayload(QString t)
        : text(std::move(t))
    {
    }
    /// The event's content, or empty when it has none.
    static MessageCopyPayload fromEvent(const SessionConversationEvent& event);
    /// Calls the writer with the text and returns its result.
    bool write(const std::function<bool(const QString&)>& writer) const { return writer ? writer(text) : false; }

    bool operator==(const MessageCopyPayload& other) const { return text == other.text; }
};

} // namespace tolvane
