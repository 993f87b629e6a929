#pragma once
// How every filterable list filters and orders its items.

#include "TolvaneKit/models/ModelSearch.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace tolvane::FilterableSearch {

/// True when the query is not blank (not empty after trimming white space).
inline bool isFiltering(const QString& query) { return !query.trimmed().isEmpty(); }

/// A blank query returns `items` unchanged without calling `fields`; otherwise
/// the fuzzy search of the trimmed query: matches only, best first, equal
/// scores in input order.
template <class T, class Fields>
QList<T> filter(const QList<T>& items, const QString& query, Fields&& fields)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) return items;
    return ModelSearch::search(items, trimmed, std::forward<Fields>(fields));
}

} // namespace tolvane::FilterableSearch
