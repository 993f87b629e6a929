#pragma once
// One send attempt of a session's composer, and the JSON forms shared by all
// draft records: dates as seconds since 2001-01-01 00:00:00 UTC, UUIDs as their
// upper-case text. An attempt with `sentText` is an outbox entry.

#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace tolvane {

namespace DraftJson {
/// Seconds since 2001-01-01 00:00:00 UTC.
double referenceSeconds(const QDateTime& when);
/// Throws JsonError for a value that is not a finite number in range.
QDateTime dateFromJson(const QJsonValue& value, const QString& path);
/// Canonical upper-case text, no braces.
QString uuidText(const QUuid& uuid);
/// Throws JsonError unless the value is a 36-character UUID text (either case).
QUuid uuidFromJson(const QJsonValue& value, const QString& path);
/// A random version-4 UUID from the process's fast generator (cheap enough for
/// every keystroke; not for secrets).
QUuid fastRandomUuid();
/// A new random UUID as lower-case text (request ids).
QString newRequestID();
/// Appends `text` as a JSON string (UTF-8, escaped).
void appendString(QByteArray& out, const QString& text);
/// Appends `bytes` as padded standard Base64 (the same text as
/// QByteArray::toBase64(), without the intermediate copy).
void appendBase64(QByteArray& out, const QByteArray& bytes);
} // namespace DraftJson

struct SessionDraftSubmission {
    QString requestID;
    SessionConversationTarget target;
    QUuid revision;
    QString text;
    QSet<QString> attachmentIDs;
    std::optional<QString> sentText;
    std::optional<QString> inputMode;
    std::optional<QDateTime> createdAt;
    std::optional<QString> state;
    std::optional<QString> failure;
    std::optional<bool> serverClaimed;
    std::optional<QString> retryOf;
    std::optional<QList<SessionAttachment>> stagedAttachments;

    bool isOutboxEntry() const { return sentText.has_value(); }
    bool isFailed() const { return state == QStringLiteral("failed"); }
    /// The attachment ids in ascending order.
    QStringList attachmentList() const;
    /// The staged attachments as message attachments (no tails, no preview id).
    QList<SessionMessageAttachment> messageAttachments() const;

    static SessionDraftSubmission fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    /// The same JSON as `toJson`, appended as compact bytes (the fast path of saves).
    void appendJson(QByteArray& out) const;

    bool operator==(const SessionDraftSubmission&) const = default;
};

} // namespace tolvane
