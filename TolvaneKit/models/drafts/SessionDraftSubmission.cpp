#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {
// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 kReferenceEpochMs = 978'307'200'000LL;
// Dates further out than about ±100,000 years are refused.
constexpr double kMaxAbsSeconds = 3.2e12;
} // namespace

namespace DraftJson {

double referenceSeconds(const QDateTime& when)
{
    return double(when.toMSecsSinceEpoch() - kReferenceEpochMs) / 1000.0;
}

QDateTime dateFromJson(const QJsonValue& value, const QString& path)
{
    const double seconds = json::decodeDouble(value, path);
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxAbsSeconds)
        json::fail(path, QStringLiteral("date out of range"));
    const std::optional<qint64> ms = json::toInt64(std::round(seconds * 1000.0), false);
    if (!ms) json::fail(path, QStringLiteral("date out of range"));
    return QDateTime::fromMSecsSinceEpoch(*ms + kReferenceEpochMs, Qt::UTC);
}

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QUuid uuidFromJson(const QJsonValue& value, const QString& path)
{
    const QString text = json::decodeString(value, path);
    if (text.size() != 36) json::fail(path, QStringLiteral("expected a UUID"));
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        json::fail(path, QStringLiteral("expected a UUID"));
    return uuid;
}

QUuid fastRandomUuid()
{
    QRandomGenerator* random = QRandomGenerator::global();
    const quint64 hi = random->generate64();
    const quint64 lo = random->generate64();
    // Version 4, RFC 4122 variant.
    const quint16 w2 = quint16((hi & 0x0fff) | 0x4000);
    const quint8 b0 = quint8(((lo >> 56) & 0x3f) | 0x80);
    return QUuid(uint(hi >> 32), ushort(hi >> 16), w2, b0, uchar(lo >> 48), uchar(lo >> 40), uchar(lo >> 32),
                 uchar(lo >> 24), uchar(lo >> 16), uchar(lo >> 8), uchar(lo));
}

QString newRequestID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace DraftJson

QStringList SessionDraftSubmission::attachmentList() const
{
    QStringList list(attachmentIDs.begin(), attachmentIDs.end());
    std::sort(list.begin(), list.end());
    return list;
}

QList<SessionMessageAttachment> SessionDraftSubmission::messageAttachments() const
{
    QList<SessionMessageAttachment> out;
    if (!stagedAttachments) return out;
    out.reserve(stagedAttachments->size());
    for (const SessionAttachment& a : *stagedAttachments) out.append(SessionMessageAttachment::from(a));
    return out;
}

SessionDraftSubmission SessionDraftSubmission::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionDraftSubmission s;
    s.requestID = r.required<QString>(u"requestID");
    if (!r.has(u"target")) json::fail(r.pathOf(u"target"), QStringLiteral("missing"));
    s.target = SessionConversationTarget::fromJson(r.raw(u"target"), r.pathOf(u"target"));
    if (!r.has(u"revision")) json::fail(r.pathOf(u"revision"), QStringLiteral("missing"));
    s.revision = DraftJson::uuidFromJson(r.raw(u"revision"), r.pathOf(u"revision"));
    s.text = r.required<QString>(u"text");
    const QStringList ids = r.required<QStringList>(u"attachmentIDs");
    s.attachmentIDs = QSet<QString>(ids.begin(), ids.end());
    s.sentText = r.optional<QString>(u"sentText");
    s.inputMode = r.optional<QString>(u"inputMode");
    if (r.has(u"createdAt")) s.createdAt = DraftJson::dateFromJson(r.raw(u"createdAt"), r.pathOf(u"createdAt"));
    s.state = r.optional<QString>(u"state");
    s.failure = r.optional<QString>(u"failure");
    s.serverClaimed = r.optional<bool>(u"serverClaimed");
    s.retryOf = r.optional<QString>(u"retryOf");
    s.stagedAttachments = r.optional<QList<SessionAttachment>>(u"stagedAttachments");
    return s;
}

QJsonObject SessionDraftSubmission::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("requestID"), requestID);
    o.insert(QStringLiteral("target"), target.toJson());
    o.insert(QStringLiteral("revision"), DraftJson::uuidText(revision));
    o.insert(QStringLiteral("text"), text);
    o.insert(QStringLiteral("attachmentIDs"), QJsonArray::fromStringList(attachmentList()));
    if (sentText) o.insert(QStringLiteral("sentText"), *sentText);
    if (inputMode) o.insert(QStringLiteral("inputMode"), *inputMode);
    if (createdAt) o.insert(QStringLiteral("createdAt"), DraftJson::referenceSeconds(*createdAt));
    if (state) o.insert(QStringLiteral("state"), *state);
    if (failure) o.insert(QStringLiteral("failure"), *failure);
    if (serverClaimed) o.insert(QStringLiteral("serverClaimed"), *serverClaimed);
    if (retryOf) o.insert(QStringLiteral("retryOf"), *retryOf);
    if (stagedAttachments) {
        QJsonArray list;
        for (const SessionAttachment& a : *stagedAttachments) list.append(a.toJson());
        o.insert(QStringLiteral("stagedAttachments"), list);
    }
    return o;
}

} // namespace tolvane
