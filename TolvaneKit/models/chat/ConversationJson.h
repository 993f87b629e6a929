#pragma once
// Member readers for the hot conversation records. They follow the shared
// coding helper's rules (required: missing or null fails; optional: absent or
// null gives none; a wrong kind fails with the key path) but build the key
// path only when a read fails, so a page of hundreds of events does not pay
// for a path string per member.

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonObject>
#include <QtCore/QLatin1String>
#include <QtCore/QString>

#include <optional>

namespace tolvane::ConversationJson {

[[noreturn]] void failMember(const QString& parent, QLatin1String key, const QJsonValue& value, const char* expected);

inline std::optional<QString> optText(const QJsonObject& o, QLatin1String key, const QString& parent)
{
    const QJsonValue v = o.value(key);
    if (v.isString()) return v.toString();
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    failMember(parent, key, v, "text");
}

inline QString reqText(const QJsonObject& o, QLatin1String key, const QString& parent)
{
    const QJsonValue v = o.value(key);
    if (v.isString()) return v.toString();
    failMember(parent, key, v, "text");
}

inline std::optional<bool> optBool(const QJsonObject& o, QLatin1String key, const QString& parent)
{
    const QJsonValue v = o.value(key);
    if (v.isBool()) return v.toBool();
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    failMember(parent, key, v, "true or false");
}

/// Optional member read by a type's own `fromJson` (path built only when present).
template <class T> std::optional<T> optObject(const QJsonObject& o, QLatin1String key, const QString& parent)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return T::fromJson(v, json::keyPath(parent, QString(key)));
}

} // namespace tolvane::ConversationJson
