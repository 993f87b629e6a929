#pragma once
// One option of a picker. `Value` is the identity type the caller's choice holds.

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

template <class Value> struct FilterableOption {
    Value id{};
    /// Always searched.
    QString title;
    /// Searched when present and not empty.
    std::optional<QString> subtitle;
    /// An extra search text, searched when present and not empty.
    std::optional<QString> searchID;
    /// Further search texts, all searched.
    QStringList keywords;
    /// The section the option is listed under; not searched.
    std::optional<QString> group;
    bool isDisabled = false;
    std::optional<QString> disabledReason;
    /// Drawn in the secondary colour, still pickable.
    bool isMuted = false;

    bool operator==(const FilterableOption&) const = default;

    /// title, subtitle (when not empty), searchID (when not empty), keywords.
    QStringList searchFields() const
    {
        QStringList fields{title};
        if (subtitle && !subtitle->isEmpty()) fields.append(*subtitle);
        if (searchID && !searchID->isEmpty()) fields.append(*searchID);
        fields += keywords;
        return fields;
    }
};

template <class Value> size_t qHash(const FilterableOption<Value>& o, size_t seed = 0)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, o.id);
    seed = combine(seed, o.title);
    seed = combine(seed, o.subtitle.value_or(QString()));
    seed = combine(seed, o.subtitle.has_value());
    seed = combine(seed, o.searchID.value_or(QString()));
    seed = combine(seed, o.searchID.has_value());
    seed = combine(seed, o.keywords);
    seed = combine(seed, o.group.value_or(QString()));
    seed = combine(seed, o.group.has_value());
    seed = combine(seed, o.isDisabled);
    seed = combine(seed, o.disabledReason.value_or(QString()));
    seed = combine(seed, o.disabledReason.has_value());
    seed = combine(seed, o.isMuted);
    return seed;
}

} // namespace tolvane
