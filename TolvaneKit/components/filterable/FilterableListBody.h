#pragma once
// What the two list bodies share: a lazily painted list view over a
// `FilterableRowsModel`, whose few block rows (top and bottom blocks, the
// loading row, the empty state, section blocks) are real widgets made by the
// caller's factories each time the rows are replaced.

#include "TolvaneKit/components/filterable/FilterableRowContainer.h"
#include "TolvaneKit/components/filterable/FilterableRowsModel.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class FilterableRowsView;

/// The shape of one filtered section as a body needs it.
struct FilterableBodySection {
    QString id;
    QString title;
    qsizetype itemCount = 0;
    bool showsLeadingDivider = false;
    QString headerIdentifier;
};

struct FilterableBodyContent {
    QList<FilterableBodySection> sections;
    /// Nothing to show (decided by the container; sections are not counted).
    bool isEmpty = false;
    bool isLoading = false;
    QString loadingMessage;
    /// A block above everything / below everything is shown.
    bool hasTop = false;
    bool hasBottom = false;
};

class FilterableListBody : public QWidget {
    Q_OBJECT
public:
    struct Blocks {
        std::function<QWidget*()> topContent;
        std::function<QWidget*()> bottomContent;
        std::function<QWidget*()> emptyState;
        std::function<QWidget*()> sectionDivider;
        std::function<QWidget*(qsizetype section)> sectionTopContent;
    };

    FilterableListBody(FilterableRowContainer::Options rowOptions, Blocks blocks, QWidget* parent = nullptr);

    /// Replaces every row. Item rows are read from `source` when drawn.
    void setContent(const FilterableBodyContent& content, const FilterableRowsModel::Source* source);
    void refreshRows();
    void refreshRow(qsizetype flatIndex);
    void scrollToItem(qsizetype flatIndex);

    FilterableRowsView* view() const { return m_view; }
    FilterableRowsModel* model() const { return m_model; }
    FilterableRowContainer* rowContainer() const { return m_rows; }

Q_SIGNALS:
    /// A completed click on the visible item at `flatIndex`.
    void itemClicked(qsizetype flatIndex);

protected:
    virtual QList<FilterableRowsModel::Entry> entriesFor(const FilterableBodyContent& content) const = 0;
    const Blocks& blockFactories() const { return m_blocks; }

private:
    void installBlockWidgets();
    QWidget* loadingRow(const QString& message);

    FilterableRowsView* m_view = nullptr;
    FilterableRowsModel* m_model = nullptr;
    FilterableRowContainer* m_rows = nullptr;
    Blocks m_blocks;
    QString m_loadingMessage;
};

} // namespace tolvane
