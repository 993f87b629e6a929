#pragma once
// Small helpers for the session record tests.

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

#include <functional>
#include <optional>

namespace tolvane::test {

inline QJsonObject object(const char* json)
{
    return json::parseObject(QByteArray(json));
}

/// The decoding error text of a value, or none when it decodes.
template <class T> std::optional<QString> decodeError(const QJsonValue& value)
{
    try {
        T::fromJson(value, QString());
        return std::nullopt;
    } catch (const JsonError& e) {
        return e.text();
    }
}

template <class T> std::optional<QString> decodeError(const char* json)
{
    return decodeError<T>(json::parse(QByteArray(json)));
}

template <class T> T decodeText(const char* json)
{
    return T::fromJson(json::parse(QByteArray(json)), QString());
}

/// A well-formed fleet session row; cases change members of it.
inline QJsonObject rowJson()
{
    return object(R"({"machine":"studio","machineName":"Studio","cli":"claude","cliName":"Claude",
        "id":"s1","title":"Fix the build","live":false,"resumable":true,"local":false,"attached":false,
        "cwd":"/home/owner/projects/tolvane"})");
}

inline QJsonObject with(QJsonObject o, const QString& key, const QJsonValue& value)
{
    o.insert(key, value);
    return o;
}

inline QJsonObject without(QJsonObject o, const QString& key)
{
    o.remove(key);
    return o;
}

} // namespace tolvane::test
