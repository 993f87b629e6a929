#pragma once
// The decoders the fuzz driver feeds: every type that reads itself from JSON
// (the list is generated at build time, see generate_decoders.py).

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>

#include <type_traits>

namespace tolvane::fuzz {

struct Decoder {
    const char* name;
    void (*decode)(const QJsonValue& value);
    /// The JSON of a default value of the type, for types that write
    /// themselves (`toJson()`); a seed when the decoder reads it back.
    QJsonValue (*example)();
};

template <class T> QJsonValue exampleOf()
{
    if constexpr (std::is_default_constructible_v<T> && requires(const T& t) { t.toJson(); }) {
        using Written = std::decay_t<decltype(std::declval<const T&>().toJson())>;
        if constexpr (std::is_same_v<Written, QJsonObject> || std::is_same_v<Written, QJsonArray> ||
                      std::is_same_v<Written, QJsonValue>)
            return QJsonValue(T{}.toJson());
    }
    return QJsonValue(QJsonValue::Undefined);
}

const QList<Decoder>& decoders();

} // namespace tolvane::fuzz
