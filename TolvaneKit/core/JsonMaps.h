#pragma once
// JSON objects read as maps from a free text key (a CLI key, a machine key) to
// a decoded value. Strict: the value must be an object and every member must
// decode as T; the first member that fails throws JsonError with its key path.
// Keys are kept exactly as written; of two equal keys the last one wins.

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonNodes.h"

#include <QtCore/QMap>

#include <optional>

namespace tolvane::JsonMaps {

template <class T> QMap<QString, T> decode(const QJsonValue& value, const QString& path)
{
    const QJsonObject object = json::decodeObject(value, path);
    QMap<QString, T> out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), json::decode<T>(it.value(), json::keyPath(path, it.key())));
    return out;
}

/// The same map read from a node in one walk of its members (either form of
/// a document, see core/JsonNodes.h).
template <class T, class Node> QMap<QString, T> read(Node& node)
{
    QMap<QString, T> out;
    node.members([&](const json::Key& key, Node& v) { out.insert(key.toString(), json::read<T>(v)); });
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
