#pragma once
// Hashing of value records over all their fields, optionals and lists
// included, so that records can be kept in QSet/QHash with qHash consistent
// with their defaulted operator==.
//
//   size_t qHash(const Foo& f, size_t seed = 0)
//   { return ValueHash::combine(seed, f.a, f.b, f.maybeC, f.listD); }

#include "TolvaneKit/models/chat/SharedOptional.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>

#include <optional>
#include <type_traits>

namespace tolvane::ValueHash {

template <class T> size_t one(size_t seed, const T& value);
template <class T> size_t one(size_t seed, const std::optional<T>& value);
template <class T> size_t one(size_t seed, const QList<T>& values);
template <class T> size_t one(size_t seed, const SharedOptional<T>& value);

template <class T> size_t one(size_t seed, const std::optional<T>& value)
{
    if (!value) return QtPrivate::QHashCombine{}(seed, 0u);
    return one(QtPrivate::QHashCombine{}(seed, 1u), *value);
}

/// Hashes as the plain optional of the same value does.
template <class T> size_t one(size_t seed, const SharedOptional<T>& value)
{
    if (!value) return QtPrivate::QHashCombine{}(seed, 0u);
    return one(QtPrivate::QHashCombine{}(seed, 1u), *value);
}

template <class T> size_t one(size_t seed, const QList<T>& values)
{
    seed = QtPrivate::QHashCombine{}(seed, size_t(values.size()));
    for (const T& v : values) seed = one(seed, v);
    return seed;
}

template <class T> size_t one(size_t seed, const T& value)
{
    if constexpr (std::is_enum_v<T>) return QtPrivate::QHashCombine{}(seed, std::underlying_type_t<T>(value));
    else return QtPrivate::QHashCombine{}(seed, value);
}

template <class... T> size_t combine(size_t seed, const T&... values)
{
    ((seed = one(seed, values)), ...);
    return seed;
}

} // namespace tolvane::ValueHash
