#pragma once
// The text typed into a terminal for an uploaded attachment, and the proof
// that the upload's receipt belongs to exactly that session and lies in the
// server's private attachment folder. Quoted values never carry a control
// character or an apostrophe. Pure.

#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtCore/QString>

namespace tolvane::TerminalAttachmentReference {

inline constexpr qint64 maximumSize = 26214400;

/// "Attachment staged on Server: '<reference or path>' (name: '<name>'). Use
/// Server SSH if this terminal is on another machine. " Throws
/// TerminalAttachmentError::invalidReceipt when the receipt fails a check.
QString text(const SessionAttachment& attachment, const SessionConversationTarget& target);

/// The first 24 hex digits of SHA-256 of "machine|cli|id".
QString sessionFolder(const SessionConversationTarget& target);

} // namespace tolvane::TerminalAttachmentReference
