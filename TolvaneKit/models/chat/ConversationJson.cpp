/*
 * Reports why a member was rejected, building its key path only at this point and telling an
 * absent member from a null one.
 */
#include "TolvaneKit/models/chat/ConversationJson.h"

namespace tolvane::ConversationJson {

void failMember(const QString& parent, QLatin1String key, const QJsonValue& value, const char* expected)
{
    const QString path = json::keyPath(parent, QString(key));
    if (value.isUndefined()) json::fail(path, QStringLiteral("missing"));
    if (value.isNull()) json::fail(path, QStringLiteral("is null"));
    // Let the shared reader produce its usual "expected ..., found ..." text.
    if (QByteArray(expected) == "text") json::decodeString(value, path);
    json::decodeBool(value, path);
    // Ends the function if the decoder above accepts the value, since a noreturn function must not
    // return.
    json::fail(path, QStringLiteral("expected %1").arg(QLatin1String(expected)));
}

} // namespace tolvane::ConversationJson
