/*
 * Converts a draft file's envelope to JSON bytes and back. The text goes through
 * DraftJson::appendString, and the record bytes are carried opaquely as Base64, so neither
 * direction looks inside the record. Encoding builds the string by hand, while decoding parses the
 * JSON and throws on input it refuses.
 */
#include "TolvaneKit/models/drafts/SessionDraftDiskEnvelope.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

QByteArray SessionDraftDiskEnvelope::encode() const
{
    // The record is most of the file (a long outbox is a few hundred KB): its
    // Base64 is written straight into one buffer of the final size.
    QByteArray head = QByteArrayLiteral("{\"plainText\":");
    DraftJson::appendString(head, plainText);
    const QByteArrayView tail = plainTextOverridesReconciled ? QByteArrayView(",\"plainTextOverridesReconciled\":true}")
                                                             : QByteArrayView(",\"plainTextOverridesReconciled\":false}");
    // Without a record the key is left out, so decode gives back an empty optional; a present but
    // empty record is written as "" instead.
    if (!reconciledData) return head.append(tail);
    static constexpr QByteArrayView kData(",\"reconciledData\":\"");
    // Padded Base64 takes 4 characters for every started group of 3 bytes: 4 bytes give (4 + 2) /
    // 3 * 4 = 8.
    const qsizetype encoded = (reconciledData->size() + 2) / 3 * 4;
    QByteArray out;
    out.reserve(head.size() + kData.size() + encoded + 1 + tail.size());
    out.append(head);
    out.append(kData);
    DraftJson::appendBase64(out, *reconciledData);
    out.append('"');
    out.append(tail);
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
        // Qt's decoder accepts text whose padding was left off, so the length is checked too:
        // "AQ==" passes, "AQ" is refused.
        if (!decoded || base64->size() % 4 != 0)
            json::fail(r.pathOf(u"reconciledData"), QStringLiteral("expected Base64 text"));
        e.reconciledData = decoded.decoded;
    }
    e.plainTextOverridesReconciled = r.value<bool>(u"plainTextOverridesReconciled", false);
    return e;
}

} // namespace tolvane
