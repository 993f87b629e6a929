#pragma once
// JSON objects read as maps from text keys to decoded values, strictly: a
// value that fails to decode fails the whole map (with its key path).

#include "TolvaneKit/core/Json.h"

#include <QtCore/QMap>

namespace tolvane::JsonMaps {

template <class T> QMap<QString, T> decode(const QJsonValue& value, const QString& path)
{
    const QJsonObject object = json::decodeObject(value, path);
    QMap<QString, T> out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), json::decode<T>(it.value(), json::keyPath(path, it.key())));
    return out;
}

template <class T> QJsonObject encode(const QMap<QString, T>& map)
{
    QJsonObject out;
    for (auto it = map.begin(); it != map.end(); ++it) out.insert(it.key(), json::ObjectWriter::encode(it.value()));
    return out;
}

/// Required member.
template <class T> QMap<QString, T> required(const json::ObjectReader& r, QStringView key)
{
    const QJsonValue v = r.raw(key);
    if (v.isUndefined()) json::fail(r.pathOf(key), QStringLiteral("missing"));
    if (v.isNull()) json::fail(r.pathOf(key), QStringLiteral("is null"));
    return decode<T>(v, r.pathOf(key));
}

/// Absent or null gives none; anything else must decode.
template <class T> std::optional<QMap<QString, T>> optional(const json::ObjectReader& r, QStringView key)
{
    if (!r.has(key)) return std::nullopt;
    return decode<T>(r.raw(key), r.pathOf(key));
}

} // namespace tolvane::JsonMaps
