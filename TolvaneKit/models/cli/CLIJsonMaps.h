#pragma once
// JSON objects read as maps from a free key (a CLI key, a machine key) to a
// value, for the CLI answers and bodies. Keys are kept exactly as written.

#include "TolvaneKit/core/Json.h"

#include <QtCore/QMap>

namespace tolvane::CLIJsonMaps {

/// Strict: the value must be an object and every member must decode as T;
/// the first member that fails throws JsonError with its key path.
template <class T> QMap<QString, T> decode(const QJsonValue& value, const QString& path)
{
    const QJsonObject object = json::decodeObject(value, path);
    QMap<QString, T> out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), json::decode<T>(it.value(), json::keyPath(path, it.key())));
    return out;
}

/// A map of text values as a JSON object.
QJsonObject encode(const QMap<QString, QString>& map);

} // namespace tolvane::CLIJsonMaps
