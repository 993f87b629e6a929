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

QByteArray SessionDraftSavedRecord::encode() const
{
    // Written by hand: saves of a long outbox happen on the main thread
    // before a send, and this is several times faster than QJsonDocument.
    QByteArray out;
    out.reserve(256 + attempts.size() * 320);
    out += "{\"text\":";
    DraftJson::appendString(out, text);
    out += ",\"revision\":\"";
    out += revision.toByteArray(QUuid::WithoutBraces).toUpper();
    out += "\",\"attempts\":[";
    for (qsizetype i = 0; i < attempts.size(); ++i) {
        if (i) out += ',';
        attempts.at(i).appendJson(out);
    }
    out += needsLegacyReview ? "],\"needsLegacyReview\":true}" : "],\"needsLegacyReview\":false}";
    return out;
}

SessionDraftSavedRecord SessionDraftSavedRecord::decode(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes), QString());
}

} // namespace tolvane
