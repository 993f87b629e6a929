/*
 * Converts an upload record from and to JSON, member by member. Reading goes through a reader that
 * knows the record's place in the surrounding document, so an error can name the member concerned.
 * Writing uses the same keys, so a written record can be read back.
 */
#include "TolvaneKit/models/attachments/SessionAttachment.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

namespace tolvane {

SessionAttachment SessionAttachment::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionAttachment a;
    a.attachmentId = r.required<QString>(u"attachmentId");
    // `machine` and `cli` go through their own decoders instead of `required`, so their presence
    // is checked separately first.
    if (!r.has(u"machine")) json::fail(r.pathOf(u"machine"), QStringLiteral("missing"));
    a.machine = json::decodeString(r.raw(u"machine"), r.pathOf(u"machine"));
    if (!r.has(u"cli")) json::fail(r.pathOf(u"cli"), QStringLiteral("missing"));
    a.cli = SessionConversationTarget::decodeCli(r.raw(u"cli"), r.pathOf(u"cli"));
    a.id = r.required<QString>(u"id");
    a.name = r.required<QString>(u"name");
    a.mime = r.required<QString>(u"mime");
    a.size = r.required<qint64>(u"size");
    a.sha256 = r.required<QString>(u"sha256");
    // "path" wins when both keys are there; with neither, the failure is about "absolutePath".
    a.path = r.contains(u"path") ? r.required<QString>(u"path") : r.required<QString>(u"absolutePath");
    a.reference = r.optional<QString>(u"reference");
    return a;
}

QJsonObject SessionAttachment::toJson() const
{
    QJsonObject o{{QStringLiteral("attachmentId"), attachmentId},
                  {QStringLiteral("machine"), machine},
                  {QStringLiteral("cli"), cli},
                  {QStringLiteral("id"), id},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("mime"), mime},
                  {QStringLiteral("size"), size},
                  {QStringLiteral("sha256"), sha256},
                  {QStringLiteral("path"), path}};
    // Left out when unset rather than written as null.
    if (reference) o.insert(QStringLiteral("reference"), *reference);
    return o;
}

} // namespace tolvane
