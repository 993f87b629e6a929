/*
 * Reads the path attachments of an event entry by entry, so that one bad entry does not lose the
 * others. decode handles the list and the logging, while lossyAttachment turns a JsonError into an
 * absent result.
 */
#include "TolvaneKit/models/chat/SessionEventCardsLog.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"

namespace tolvane::SessionEventCardsLog {

std::optional<SessionMessageAttachment> lossyAttachment(const QJsonValue& value)
{
    try {
        SessionMessageAttachment a = SessionMessageAttachment::fromJson(value);
        if (a.attachmentId.isEmpty()) return std::nullopt;
        return a;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<QList<SessionMessageAttachment>> decode(const QJsonObject& event, const QString& eventID)
{
    const QJsonValue value = event.value(QLatin1String("pathAttachments"));
    // A missing key and an explicit null both end here without a log line, since neither is a
    // loss.
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isArray()) {
        Log::info(QString::fromLatin1(kCategory),
                  QStringLiteral("pathAttachments unreadable on event %1; skipped").arg(eventID));
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    QList<SessionMessageAttachment> kept;
    kept.reserve(array.size());
    for (const QJsonValue& entry : array)
        if (auto a = lossyAttachment(entry)) kept.append(std::move(*a));
    // Five entries with two bad ones log "skipped 2" and return three. If all are bad the result
    // is a present, empty list.
    if (kept.size() < array.size())
        Log::info(QString::fromLatin1(kCategory), QStringLiteral("pathAttachments: skipped %1 bad entries on event %2")
                                                      .arg(array.size() - kept.size())
                                                      .arg(eventID));
    return kept;
}

} // namespace tolvane::SessionEventCardsLog
