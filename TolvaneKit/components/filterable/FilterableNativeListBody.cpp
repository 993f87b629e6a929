/*
 * Lays out a filterable list as a flat sequence of row entries in a native list look. The
 * constructor adjusts the row options and blocks before the base class receives them, and
 * entriesFor later passes the content and the configured style to the static entries function.
 * That function depends on its arguments alone, so the order of rows can be worked out without a
 * widget.
 */
#include "TolvaneKit/components/filterable/FilterableNativeListBody.h"

#include "TolvaneKit/components/filterable/FilterableRowsView.h"

namespace tolvane {

using Kind = FilterableRowsModel::Kind;
using Entry = FilterableRowsModel::Entry;

namespace {
FilterableRowContainer::Options nativeRowOptions(FilterableRowContainer::Options options, FilterableListStyle style)
{
    options.plainSectionHeaders = true;
    // The scrolling body's spacing, insets and dividers do not apply here.
    options.rowSpacing = 0;
    options.contentHorizontalPadding = style == FilterableListStyle::groupedList ? 8 : 0;
    return options;
}
} // namespace

FilterableNativeListBody::FilterableNativeListBody(Options options, FilterableRowContainer::Options rowOptions, Blocks blocks, QWidget* parent)
    : FilterableListBody(nativeRowOptions(std::move(rowOptions), options.listStyle), [&] {
        // The divider factory is dropped before the base class takes the blocks. The base is
        // initialized before m_options, so options.listStyle is still intact when it is read for
        // the row options.
        blocks.sectionDivider = nullptr;
        return std::move(blocks);
    }(), parent)
    , m_options(std::move(options))
{
    if (!m_options.listAccessibilityIdentifier.isEmpty()) view()->setObjectName(m_options.listAccessibilityIdentifier);
    if (m_options.listStyle != FilterableListStyle::plainList) view()->setFrameShape(QFrame::StyledPanel);
}

QList<Entry> FilterableNativeListBody::entries(const FilterableBodyContent& content, FilterableListStyle style, bool hasTop,
    bool hasBottom, bool hasSectionTop)
{
    QList<Entry> out;
    if (hasTop) out.append({Kind::top, 0});
    // Loading matters only while there is nothing to show; content that is not empty keeps its
    // rows during a load.
    if (content.isEmpty && content.isLoading) out.append({Kind::loading, 0});
    else if (content.isEmpty) out.append({Kind::empty, 0});
    else {
        // Item entries carry a position counted across all sections, while headers and section
        // blocks carry the section index. With sections of 2 and 3 items, the second section's
        // items are numbered 2, 3 and 4.
        qsizetype flat = 0;
        for (qsizetype i = 0; i < content.sections.size(); ++i) {
            const FilterableBodySection& s = content.sections.at(i);
            if (style != FilterableListStyle::plainList && !s.title.isEmpty()) out.append({Kind::header, i});
            if (hasSectionTop) out.append({Kind::sectionTop, i});
            for (qsizetype k = 0; k < s.itemCount; ++k) out.append({Kind::item, flat++});
        }
    }
    if (hasBottom) out.append({Kind::bottom, 0});
    return out;
}

QList<Entry> FilterableNativeListBody::entriesFor(const FilterableBodyContent& content) const
{
    return entries(content, m_options.listStyle, content.hasTop, content.hasBottom, bool(blockFactories().sectionTopContent));
}

} // namespace tolvane
