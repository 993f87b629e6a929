#pragma once
// A titled group of rows of a filterable list.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

template <class Item> struct FilterableSection {
    /// Unique within one list.
    QString id;
    /// None for an untitled section.
    std::optional<QString> title;
    QList<Item> items;
    /// Draw a divider line before the section.
    bool showsLeadingDivider = false;

    bool operator==(const FilterableSection&) const = default;
};

} // namespace tolvane
