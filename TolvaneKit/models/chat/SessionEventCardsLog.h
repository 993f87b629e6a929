#pragma once
// Lenient reading of an event's "pathAttachments": a bad entry costs only that
// entry, a value that is not a list costs only the list; each loss is logged
// once per event under the category "session-event-cards". Never throws.

#include "TolvaneKit/models/chat/SessionMessageAttachment.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane::SessionEventCardsLog {

inline constexpr const char* kCategory = "session-event-cards";

/// Reads "pathAttachments" of one event object. Absent or null: absent; not a
/// list: absent plus a log line; otherwise the entries that read and carry a
/// non-empty attachment id (possibly an empty list).
std::optional<QList<SessionMessageAttachment>> decode(const QJsonObject& event, const QString& eventID);

/// One entry read leniently: absent when it does not read or its id is empty.
std::optional<SessionMessageAttachment> lossyAttachment(const QJsonValue& value);

} // namespace tolvane::SessionEventCardsLog
