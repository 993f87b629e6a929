#pragma once
// Asks the home server to prepare the terminal input for staged attachments
// of exactly one session ("/api/home/chat/attachment-input"): every receipt
// is proven locally first, and the answer is accepted only when it echoes the
// session and its text is one printable line (no C0, C1 or DEL character).

#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace tolvane {

class APIClient;

namespace TerminalAttachmentDelivery {

inline const QString fallbackFailure = QStringLiteral("The attachment could not be prepared for this exact terminal.");

/// A character no text typed into a terminal for an attachment may carry: C0
/// (U+0000 to U+001F), DEL (U+007F) and C1 (U+0080 to U+009F, such as U+009B,
/// the one-character control sequence introducer).
bool isControlCharacter(char32_t c);
/// Whether `text` holds a control character other than those in `allowed`.
bool containsControlCharacter(const QString& text, QStringView allowed = {});

/// {"machine","cli","id","attachmentIds","text","clientEventId"} in that order.
QByteArray requestBody(const SessionConversationTarget& target, const QList<SessionAttachment>& attachments,
                       const QString& caption, const QString& clientEventID);
/// The prepared text of an answer; throws APIError::decoding without "ok",
/// APIError::transport (the answer's "error" or the fallback text) when it is
/// not accepted.
QString acceptAnswer(const QByteArray& answer, const SessionConversationTarget& target);

/// Throws TerminalAttachmentError::invalidReceipt (nothing sent) or APIError.
QCoro::Task<QString> prepare(APIClient client, SessionConversationTarget target, QList<SessionAttachment> attachments,
                             QString caption, QString clientEventID);

} // namespace TerminalAttachmentDelivery
} // namespace tolvane
