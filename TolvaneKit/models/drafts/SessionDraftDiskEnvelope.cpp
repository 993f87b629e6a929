#include "TolvaneKit/models/drafts/SessionDraftDiskEnvelope.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

QByteArray SessionDraftDiskEnvelope::encode() const
{
    QJsonObject o;
    o.insert(QStringLiteral("plainText"), plainText);
    if (reconciledData) o.insert(QStringLiteral("reconciledData"), QString::fromLatin1(reconciledData->toBase64()));
    o.insert(QStringLiteral("plainTextOverridesReconciled"), plainTextOverridesReconciled);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

SessionDraftDiskEnvelope SessionDraftDiskEnvelope::decode(const QByteArray& bytes)
{
    const json::ObjectReader r(json::parse(bytes));
    SessionDraftDiskEnvelope e;
    e.plainText = r.required<QString>(u"plainText");
    if (const std::optional<QString> base64 = r.optional<QString>(u"reconciledData")) {
        const auto decoded = QByteArray::fromBase64Encoding(
            base64->toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || base64->size() % 4 != 0)
            json::fail(r.pathOf(u"reconciledData"), QStringLiteral("expected Base64 text"));
        e.reconciledData = decoded.decoded;
    }
    e.plainTextOverridesReconciled = r.value<bool>(u"plainTextOverridesReconciled", false);
    return e;
}

} // namespace tolvane
