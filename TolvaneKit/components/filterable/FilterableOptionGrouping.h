#pragma once
// Groups picker options into sections by their `group`.

#include "TolvaneKit/components/filterable/FilterableOption.h"
#include "TolvaneKit/components/filterable/FilterableSection.h"

#include <QtCore/QHash>

namespace tolvane::FilterableOptionGrouping {

/// The key of the one untitled section: U+0000 then "ungrouped", which no group
/// name a caller gives can equal.
inline QString ungroupedKey() { return QString(QChar(u'\0')) + QStringLiteral("ungrouped"); }

/// One section per group (trimmed; blank or absent groups share the untitled
/// section), in order of each group's first option; options keep their order.
template <class Value>
QList<FilterableSection<FilterableOption<Value>>> sections(const QList<FilterableOption<Value>>& options)
{
    QList<FilterableSection<FilterableOption<Value>>> out;
    QHash<QString, qsizetype> positionByKey;
    for (const FilterableOption<Value>& option : options) {
        const QString trimmed = option.group ? option.group->trimmed() : QString();
        const QString key = trimmed.isEmpty() ? ungroupedKey() : trimmed;
        auto it = positionByKey.constFind(key);
        if (it == positionByKey.constEnd()) {
            FilterableSection<FilterableOption<Value>> section;
            section.id = key;
            if (!trimmed.isEmpty()) section.title = trimmed;
            out.append(section);
            it = positionByKey.insert(key, out.size() - 1);
        }
        out[*it].items.append(option);
    }
    return out;
}

} // namespace tolvane::FilterableOptionGrouping
