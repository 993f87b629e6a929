#pragma once
// Name tables of enums whose values travel as fixed texts: one table per enum,
// read both ways, and the JSON reading of a required member that must be one
// of the table's names.
//
//     constexpr EnumNames::Table<Kind, 2> kKinds{{{Kind::a, u"a"}, {Kind::b, u"b"}}};
//     QString toString(Kind k) { return EnumNames::nameOf(kKinds, k); }
//     std::optional<Kind> kindFromString(QStringView t) { return EnumNames::parse(kKinds, t); }

#include "TolvaneKit/core/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <optional>
#include <utility>

namespace tolvane::EnumNames {

template <class E, std::size_t N> using Table = std::array<std::pair<E, const char16_t*>, N>;

/// The name of `value`; empty when the table lacks it.
template <class E, std::size_t N> QString nameOf(const Table<E, N>& table, E value)
{
    for (const auto& [e, name] : table)
        if (e == value) return QString::fromUtf16(name);
    return QString();
}

/// The value named exactly `text` (case matters).
template <class E, std::size_t N> std::optional<E> parse(const Table<E, N>& table, QStringView text)
{
    for (const auto& [e, name] : table)
        if (text == QStringView(name)) return e;
    return std::nullopt;
}

/// Every value in table order.
template <class E, std::size_t N> QList<E> casesOf(const Table<E, N>& table)
{
    QList<E> out;
    out.reserve(qsizetype(N));
    for (const auto& entry : table) out.append(entry.first);
    return out;
}

/// The required text member `key` read through `fromString`; an unknown name
/// fails with the member's key path.
template <class E>
E decode(const json::ObjectReader& reader, QStringView key, std::optional<E> (*fromString)(QStringView))
{
    const QString text = reader.required<QString>(key);
    const std::optional<E> value = fromString(text);
    if (!value) json::fail(reader.pathOf(key), QStringLiteral("unknown value \"%1\"").arg(text));
    return *value;
}

} // namespace tolvane::EnumNames
