/*
 * Flattens the sections of a list body into one row order and decides at construction whether the
 * view scrolls or grows. The row building is static and depends on its arguments alone; the
 * override feeds it the stored options and the content's own flags.
 */
#include "TolvaneKit/components/filterable/FilterableScrollBody.h"

#include "TolvaneKit/components/filterable/FilterableRowsView.h"

namespace tolvane {

using Kind = FilterableRowsModel::Kind;
using Entry = FilterableRowsModel::Entry;

FilterableScrollBody::FilterableScrollBody(Options options, FilterableRowContainer::Options rowOptions, Blocks blocks, QWidget* parent)
    : FilterableListBody(std::move(rowOptions), std::move(blocks), parent)
    , m_options(std::move(options))
{
    // Reads the member, because the parameter has already been moved from.
    view()->setFitsContent(!m_options.usesScrollView);
    if (!m_options.listAccessibilityIdentifier.isEmpty()) view()->setObjectName(m_options.listAccessibilityIdentifier);
}

QList<Entry> FilterableScrollBody::entries(const FilterableBodyContent& content, bool showsSectionDividers, bool hasTop,
    bool hasBottom, bool usesScrollView)
{
    QList<Entry> out;
    if (hasTop) out.append({Kind::top, 0});
    // Loading shows only while there are no items; with items present, isLoading adds no row.
    if (content.isEmpty && content.isLoading) out.append({Kind::loading, 0});
    else if (content.isEmpty) out.append({Kind::empty, 0});
    else {
        // Counts on across sections: with 2 and 3 items, the second section's rows get positions
        // 2, 3 and 4.
        qsizetype flat = 0;
        for (qsizetype i = 0; i < content.sections.size(); ++i) {
            const FilterableBodySection& s = content.sections.at(i);
            // The first section gets no divider even when it asks for one.
            if (i >= 1 && (showsSectionDividers || s.showsLeadingDivider)) out.append({Kind::divider, i});
            if (!s.title.isEmpty()) out.append({Kind::header, i});
            for (qsizetype k = 0; k < s.itemCount; ++k) out.append({Kind::item, flat++});
        }
    }
    if (hasBottom) out.append({Kind::bottom, 0});
    if (usesScrollView) out.append({Kind::spacer, 0});
    return out;
}

QList<Entry> FilterableScrollBody::entriesFor(const FilterableBodyContent& content) const
{
    return entries(content, m_options.showsSectionDividers, content.hasTop, content.hasBottom, m_options.usesScrollView);
}

} // namespace tolvane
