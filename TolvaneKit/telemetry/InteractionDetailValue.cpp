/*
 * Converts a detail value to plain text and to and from a bare JSON scalar by trying its
 * alternatives in turn. Both outputs dereference `boolValue()` last, relying on text and integer
 * having been ruled out.
 */
#include "TolvaneKit/telemetry/InteractionDetailValue.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

QString InteractionDetailValue::displayText() const
{
    if (const auto* text = stringValue()) return *text;
    if (const auto* number = integerValue()) return QString::number(*number);
    return *boolValue() ? QStringLiteral("true") : QStringLiteral("false");
}

QJsonValue InteractionDetailValue::toJson() const
{
    if (const auto* text = stringValue()) return QJsonValue(*text);
    if (const auto* number = integerValue()) return QJsonValue(*number);
    return QJsonValue(*boolValue());
}

InteractionDetailValue InteractionDetailValue::fromJson(const QJsonValue& json, const QString& path)
{
    if (json.isBool()) return InteractionDetailValue(json.toBool());
    if (json.isDouble()) {
        try {
            return InteractionDetailValue(json::decodeInt64(json, path));
        } catch (const JsonError&) {
            // Not a whole number: falls through to the text attempt.
        }
    }
    // Null, arrays and objects also end up here, as neither test above applies to them.
    return InteractionDetailValue(json::decodeString(json, path));
}

} // namespace tolvane
