#pragma once
// The family's own body: sections one under the other with their dividers and
// titles, in a scrolling list (rows painted only as they come into view) or
// in a plain block that grows to its content and does not scroll.

#include "TolvaneKit/components/filterable/FilterableListBody.h"

namespace tolvane {

class FilterableScrollBody final : public FilterableListBody {
    Q_OBJECT
public:
    struct Options {
        bool showsSectionDividers = false;
        /// Own scroll view (true) or a plain block that does not scroll.
        bool usesScrollView = true;
        /// The platform has no bounce; kept so that callers state their wish.
        bool scrollBounceBasedOnSize = false;
        QString listAccessibilityIdentifier;
    };

    FilterableScrollBody(Options options, FilterableRowContainer::Options rowOptions, Blocks blocks, QWidget* parent = nullptr);

    /// The rows for `content`, in order.
    static QList<FilterableRowsModel::Entry> entries(const FilterableBodyContent& content, bool showsSectionDividers,
        bool hasTop, bool hasBottom, bool usesScrollView);

protected:
    QList<FilterableRowsModel::Entry> entriesFor(const FilterableBodyContent& content) const override;

private:
    Options m_options;
};

} // namespace tolvane
