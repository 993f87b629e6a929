/*
 * Turns the recordings list and a folder's diff answer from JSON into plain structs and back.
 * Decoding wraps the value in an ObjectReader and pulls out typed members, with the path handed
 * along for the nested ones. The list encodes every member, while the diff answer goes through an
 * ObjectWriter because most of its members may be absent.
 */
#include "TolvaneKit/models/recordings/RecordingsResponse.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>

namespace tolvane {

RecordingsResponse::Recording RecordingsResponse::Recording::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Values are matched to fields by position, so this order must follow the struct. `file` and
    // `modified` are both texts, and swapping them would still compile.
    return Recording{r.required<QString>(u"file"), r.required<qint64>(u"size"), r.required<QString>(u"modified")};
}

QJsonObject RecordingsResponse::Recording::toJson() const
{
    return QJsonObject{{QStringLiteral("file"), file},
                       {QStringLiteral("size"), size},
                       {QStringLiteral("modified"), modified}};
}

RecordingsResponse RecordingsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return RecordingsResponse{r.required<bool>(u"ok"), r.required<QList<Recording>>(u"recordings")};
}

QJsonObject RecordingsResponse::toJson() const
{
    // Built even when there are no recordings: the key is then written with an empty array, which
    // `fromJson` needs because it requires "recordings".
    QJsonArray list;
    for (const Recording& recording : recordings) list.append(recording.toJson());
    return QJsonObject{{QStringLiteral("ok"), ok}, {QStringLiteral("recordings"), list}};
}

DiffResponse DiffResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Filled by position as well: "status", "stat" and "diff" share one type, so the compiler
    // would not notice a changed order here or in the struct.
    return DiffResponse{r.required<bool>(u"ok"),          r.optional<QString>(u"dir"),
                        r.optional<bool>(u"git"),         r.optional<QString>(u"status"),
                        r.optional<QString>(u"stat"),     r.optional<QString>(u"diff")};
}

QJsonObject DiffResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), ok);
    w.setOptional(QStringLiteral("dir"), dir);
    w.setOptional(QStringLiteral("git"), git);
    w.setOptional(QStringLiteral("status"), status);
    w.setOptional(QStringLiteral("stat"), stat);
    w.setOptional(QStringLiteral("diff"), diff);
    return w.toObject();
}

} // namespace tolvane
