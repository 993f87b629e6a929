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
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

SessionDraftSavedRecord SessionDraftSavedRecord::decode(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes), QString());
}

} // namespace tolvane
