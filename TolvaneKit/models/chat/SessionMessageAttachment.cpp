/*
 * Converts message attachments from and to JSON, makes them from staged files, and decides which
 * can be previewed as images. The preview test tries the MIME type first and falls back to the
 * file name, ignoring letter case in both.
 */
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/attachments/SessionAttachment.h"

namespace tolvane {

SessionMessageAttachment SessionMessageAttachment::from(const SessionAttachment& staged)
{
    // Values go in field order; the last two, tails and localPreviewID, start out absent.
    return SessionMessageAttachment{staged.attachmentId, staged.name, staged.mime, staged.size, std::nullopt,
                                    std::nullopt};
}

bool SessionMessageAttachment::canPreview() const
{
    static const QStringList mimes{QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                                   QStringLiteral("image/gif"),  QStringLiteral("image/webp"),
                                   QStringLiteral("image/heic"), QStringLiteral("image/heif")};
    static const QStringList extensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                        QStringLiteral("heif")};
    // A listed MIME type settles it whatever the name is. Any other type, such as
    // "application/octet-stream", leaves the decision to the extension.
    if (mimes.contains(mime.toLower())) return true;
    // Path extension: the text after the last "." of the last path component.
    QStringView last(name);
    while (last.endsWith(QLatin1Char('/'))) last.chop(1);
    // Trailing slashes are already cut, so "a/b.png/" is read as "b.png". Without a slash the
    // whole name is used.
    const qsizetype slash = last.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) last = last.mid(slash + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // lastIndexOf gives -1 for "photo" and 0 for ".png", so both are refused; "photo.PNG" gives 5
    // and goes on to match "png".
    if (dot <= 0) return false; // no extension (a leading dot names a hidden file)
    return extensions.contains(last.mid(dot + 1).toString().toLower());
}

SessionMessageAttachment SessionMessageAttachment::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionMessageAttachment a;
    a.attachmentId = r.required<QString>(u"attachmentId");
    a.name = r.required<QString>(u"name");
    a.mime = r.required<QString>(u"mime");
    a.size = r.required<qint64>(u"size");
    a.tails = r.optional<QStringList>(u"tails");
    a.localPreviewID = r.optional<QString>(u"localPreviewID");
    return a;
}

QJsonObject SessionMessageAttachment::toJson() const
{
    QJsonObject o{{QStringLiteral("attachmentId"), attachmentId},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("mime"), mime},
                  {QStringLiteral("size"), size}};
    // Both optionals are left out when absent, so fromJson reads them back as absent.
    if (tails) o.insert(QStringLiteral("tails"), QJsonArray::fromStringList(*tails));
    if (localPreviewID) o.insert(QStringLiteral("localPreviewID"), *localPreviewID);
    return o;
}

} // namespace tolvane
