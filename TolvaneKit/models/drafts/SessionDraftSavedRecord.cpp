/*
 * Reads and writes the saved draft record, by way of the JSON code of its attempts. There are
 * three writers: a QJsonObject, a direct byte encoder, and an encoder that keeps the bytes of
 * earlier attempts between calls. The two byte writers share the head and tail helpers, which is
 * what keeps their output identical. Reading goes from bytes through the parser to fromJson.
 */
#include "TolvaneKit/models/drafts/SessionDraftSavedRecord.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace tolvane {

SessionDraftSavedRecord SessionDraftSavedRecord::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionDraftSavedRecord record;
    record.text = r.required<QString>(u"text");
    if (!r.has(u"revision")) json::fail(r.pathOf(u"revision"), QStringLiteral("missing"));
    record.revision = DraftJson::uuidFromJson(r.raw(u"revision"), r.pathOf(u"revision"));
    record.attempts = r.required<QList<SessionDraftSubmission>>(u"attempts");
    record.needsLegacyReview = r.required<bool>(u"needsLegacyReview");
    return record;
}

QJsonObject SessionDraftSavedRecord::toJson() const
{
    QJsonArray list;
    for (const SessionDraftSubmission& a : attempts) list.append(a.toJson());
    return QJsonObject{{QStringLiteral("text"), text},
                       {QStringLiteral("revision"), DraftJson::uuidText(revision)},
                       {QStringLiteral("attempts"), list},
                       {QStringLiteral("needsLegacyReview"), needsLegacyReview}};
}

namespace {

// Opens the attempts array and leaves it open: the caller appends the comma-separated attempts,
// then savedRecordAppendTail closes the array and the object. A key added here also belongs in
// toJson and fromJson.
void savedRecordAppendHead(QByteArray& out, const SessionDraftSavedRecord& record)
{
    out += "{\"text\":";
    DraftJson::appendString(out, record.text);
    out += ",\"revision\":\"";
    out += record.revision.toByteArray(QUuid::WithoutBraces).toUpper();
    out += "\",\"attempts\":[";
}

void savedRecordAppendTail(QByteArray& out, const SessionDraftSavedRecord& record)
{
    out += record.needsLegacyReview ? "],\"needsLegacyReview\":true}" : "],\"needsLegacyReview\":false}";
}

} // namespace

QByteArray SessionDraftSavedRecord::encode() const
{
    // Written by hand: saves of a long outbox happen on the main thread
    // before a send, and this is several times faster than QJsonDocument.
    QByteArray out;
    // An estimate only; the buffer grows when the texts are longer.
    out.reserve(256 + attempts.size() * 320);
    savedRecordAppendHead(out, *this);
    for (qsizetype i = 0; i < attempts.size(); ++i) {
        if (i) out += ',';
        attempts.at(i).appendJson(out);
    }
    savedRecordAppendTail(out, *this);
    return out;
}

QByteArray SessionDraftRecordEncoder::encode(const SessionDraftSavedRecord& record)
{
    // Numbers this call. Entries touched below carry the number, which tells them from stale ones
    // at the end.
    const quint64 use = ++m_use;
    m_lastEncoded = 0;
    QList<QByteArray> parts; // shared copies: the table may grow while filling
    parts.reserve(record.attempts.size());
    // One UTF-16 unit becomes at most 3 bytes of UTF-8; escapes can exceed this, and the buffer
    // then grows.
    qsizetype size = 256 + record.text.size() * 3;
    for (const SessionDraftSubmission& a : record.attempts) {
        Entry& entry = m_entries[a.requestID];
        // An id seen for the first time gets a default entry, whose empty JSON forces encoding. If
        // two attempts share an id but differ, the second overwrites the entry, yet the first
        // one's bytes are already held in `parts`.
        if (entry.json.isEmpty() || !(entry.attempt == a)) {
            entry.attempt = a;
            entry.json.clear();
            a.appendJson(entry.json);
            ++m_lastEncoded;
        }
        entry.lastUse = use;
        parts.append(entry.json);
        size += entry.json.size() + 1;
    }
    QByteArray out;
    out.reserve(size);
    savedRecordAppendHead(out, record);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i) out += ',';
        out += parts.at(i);
    }
    savedRecordAppendTail(out, record);
    // Forget attempts that have left the record (kept while they might come back soon).
    if (m_entries.size() > 2 * record.attempts.size() + 16) m_entries.removeIf([use](const auto& it) {
        // With 10 attempts this runs once the table holds more than 2 * 10 + 16 = 36 entries, and
        // drops those this call did not touch.
        return it.value().lastUse != use;
    });
    return out;
}

SessionDraftSavedRecord SessionDraftSavedRecord::decode(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes), QString());
}

} // namespace tolvane
