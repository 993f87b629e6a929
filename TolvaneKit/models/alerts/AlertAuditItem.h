#pragma once
// One alert the server sent, with its check. Only `id` is strict (a text);
// every other field takes its fallback when missing, null or of the wrong type.

#include "TolvaneKit/models/alerts/AlertAuditCheck.h"
#include "TolvaneKit/models/alerts/AlertAuditContext.h"
#include "TolvaneKit/models/alerts/AlertAuditFeedback.h"
#include "TolvaneKit/models/alerts/AlertAuditSession.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

namespace tolvane {

struct AlertAuditItem {
    QString id;
    std::optional<QString> sentAt;
    std::optional<AlertAuditSession> session;
    std::optional<QString> kind;
    QStringList surfaces;
    QString title;
    std::optional<QString> subtitle;
    QString body;
    std::optional<QString> reasonSource;
    std::optional<QString> writerModel;
    std::optional<AlertAuditContext> context;
    AlertAuditCheck check;
    /// The owner's answer.
    std::optional<AlertAuditFeedback> vesk;

    /// Throws JsonError when `value` is not an object or has no text "id".
    static AlertAuditItem fromJson(const QJsonValue& value, const QString& path);
    /// "model (writer)", "model", or "fallback".
    QString writtenBy() const;
    /// `sentAt` read with or without fractional seconds; none otherwise.
    std::optional<QDateTime> sentDate() const;
    bool operator==(const AlertAuditItem&) const = default;
};

namespace AlertAuditDates {
/// An ISO 8601 internet date-time ("2026-11-06T14:41:00.000Z",
/// "2026-11-06T14:13:10+01:00"); none for any other text.
std::optional<QDateTime> parse(const QString& text);
} // namespace AlertAuditDates

} // namespace tolvane
