#pragma once
// The context line of a not-delivered card: when the failed message was sent,
// who wrote it, and its first clean line with every secret-looking part
// replaced by "[REDACTED]". Redaction fails closed: when a pattern cannot run
// (it does not compile, or a match fails), the whole text becomes
// "[REDACTED]". Pure; any thread.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

#include <optional>

namespace tolvane::NotDeliveredCardContext {

/// The line of a failed receipt event; the owner message is looked up in `events`.
std::optional<QString> line(const SessionConversationEvent& receiptEvent, const QList<SessionConversationEvent>& events,
                            const QDateTime& now, const QLocale& locale, const QTimeZone& timeZone);
std::optional<QString> line(const SessionConversationEvent& receiptEvent,
                            const std::optional<SessionConversationEvent>& userMessage, const QDateTime& now,
                            const QLocale& locale, const QTimeZone& timeZone);
/// The short time, with the abbreviated month and day in front when the time
/// is not on the same day as `now`.
std::optional<QString> formatTime(const std::optional<QString>& time, const QDateTime& now, const QLocale& locale,
                                  const QTimeZone& timeZone);
/// "You", a helper's name, a helper marker's display name, "Helper notice" or "Helper".
QString sender(const SessionConversationEvent& event);
std::optional<QString> redactedPreview(const SessionConversationEvent& event);
QString redactSecrets(const QString& text);

struct RedactionPattern {
    QRegularExpression expression;
    QString replacement;
};
/// The redaction list, in order.
const QList<RedactionPattern>& redactionPatterns();
/// Applies `patterns` in order; "[REDACTED]" when any of them cannot run.
QString redactSecrets(const QString& text, const QList<RedactionPattern>& patterns);

} // namespace tolvane::NotDeliveredCardContext
