#include "TolvaneKit/models/drafts/SessionDraftDiskEnvelope.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

QByteArray SessionDraftDiskEnvelope::encode() const
{
    QByteArray out;
    out.reserve(64 + plainText.size() + (reconciledData ? reconciledData->size() * 4 / 3 + 4 : 0));
    out += "{\"plainText\":";
    DraftJson::appendString(out, plainText);
    if (reconciledData) {
        out += ",\"reconciledData\":\"";
        DraftJson::appendBase64(out, *reconciledData);
        out += '"';
    }
    out += plainTextOverridesReconciled ? ",\"plainTextOverridesReconciled\":true}"
                                        : ",\"plainTextOverridesReconciled\":false}";
    return out;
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
