#pragma once
// The list body in the platform's list looks: `plainList` shows the rows
// without section titles, `groupedList` an inset list with plain section
// titles. Section blocks (`sectionTopContent`) head each section.

#include "TolvaneKit/components/filterable/FilterableListBody.h"
#include "TolvaneKit/components/filterable/FilterableListStyle.h"

namespace tolvane {

class FilterableNativeListBody final : public FilterableListBody {
    Q_OBJECT
public:
    struct Options {
        FilterableListStyle listStyle = FilterableListStyle::plainList;
        QString listAccessibilityIdentifier;
    };

    FilterableNativeListBody(Options options, FilterableRowContainer::Options rowOptions, Blocks blocks, QWidget* parent = nullptr);

    static QList<FilterableRowsModel::Entry> entries(const FilterableBodyContent& content, FilterableListStyle style,
        bool hasTop, bool hasBottom, bool hasSectionTop);

protected:
    QList<FilterableRowsModel::Entry> entriesFor(const FilterableBodyContent& content) const override;

private:
    Options m_options;
};

} // namespace tolvane
