/*
 * Joins a list view, its model and its row delegate, and fills them from the content it is given.
 * setContent asks the subclass for the row entries, hands them to the model and then gives the
 * block rows their widgets, while the other rows are left to the delegate. Flat item indexes and
 * view rows are different numbers, so clicks are translated from row to item and scrolling from
 * item to row.
 */
#include "TolvaneKit/components/filterable/FilterableListBody.h"

#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/components/filterable/FilterableRowsView.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

using Kind = FilterableRowsModel::Kind;

FilterableListBody::FilterableListBody(FilterableRowContainer::Options rowOptions, Blocks blocks, QWidget* parent)
    : QWidget(parent)
    , m_blocks(std::move(blocks))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new FilterableRowsView(this);
    m_model = new FilterableRowsModel(this);
    m_rows = new FilterableRowContainer(std::move(rowOptions), this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_rows);
    layout->addWidget(m_view);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // The kind has to be checked before the index is used: for an item it is the flat item
        // index, but for a section's top block it is the section number.
        const FilterableRowsModel::Entry entry = m_model->entryAt(index.row());
        if (entry.kind == Kind::item) Q_EMIT itemClicked(entry.index);
    });
}

void FilterableListBody::setContent(const FilterableBodyContent& content, const FilterableRowsModel::Source* source)
{
    QList<FilterableRowsModel::SectionInfo> sections;
    sections.reserve(content.sections.size());
    for (const FilterableBodySection& s : content.sections) sections.append({s.title, s.headerIdentifier});
    // The message is stored before installBlockWidgets, which builds the loading row from it. The
    // model also gets its entries first, because widgets are attached by row.
    m_loadingMessage = content.loadingMessage;
    m_model->setEntries(entriesFor(content), std::move(sections), source);
    installBlockWidgets();
}

void FilterableListBody::refreshRows() { m_model->refreshItems(); }

void FilterableListBody::refreshRow(qsizetype flatIndex) { m_model->refreshItem(flatIndex); }

void FilterableListBody::scrollToItem(qsizetype flatIndex)
{
    // If a top block and a heading come before the first item, flat index 0 is row 2. A negative
    // row means the item has no row, and nothing scrolls.
    const int row = m_model->rowOfItem(flatIndex);
    if (row >= 0) m_view->scrollTo(m_model->index(row), QAbstractItemView::PositionAtCenter);
}

QWidget* FilterableListBody::loadingRow(const QString& message)
{
    // Made without a parent: setIndexWidget later hands it to the view, which then owns it.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 32, 0, 32);
    layout->setSpacing(10);
    layout->addStretch(1);
    auto* spinner = new QProgressBar(row);
    // A minimum and maximum of 0 make QProgressBar show a busy indicator instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(48);
    layout->addWidget(spinner);
    auto* label = new QLabel(message, row);
    label->setTextFormat(Qt::PlainText);
    label->setFont(FilterableLook::subheadline());
    Appearance::follow(label, [label] {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, FilterableLook::secondary(label));
        label->setPalette(pal);
    });
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

void FilterableListBody::installBlockWidgets()
{
    const QList<FilterableRowsModel::Entry>& entries = m_model->entries();
    for (int row = 0; row < entries.size(); ++row) {
        const FilterableRowsModel::Entry& e = entries.at(row);
        QWidget* widget = nullptr;
        switch (e.kind) {
        case Kind::top: widget = m_blocks.topContent ? m_blocks.topContent() : nullptr; break;
        case Kind::bottom: widget = m_blocks.bottomContent ? m_blocks.bottomContent() : nullptr; break;
        case Kind::empty: widget = m_blocks.emptyState ? m_blocks.emptyState() : nullptr; break;
        case Kind::loading: widget = loadingRow(m_loadingMessage); break;
        case Kind::sectionTop: widget = m_blocks.sectionTopContent ? m_blocks.sectionTopContent(e.index) : nullptr; break;
        case Kind::divider: widget = m_blocks.sectionDivider ? m_blocks.sectionDivider() : nullptr; break;
        default: break;
        }
        // A missing factory, or one that returns null, leaves its row in place without a widget.
        if (widget) m_view->setIndexWidget(m_model->index(row), widget);
    }
}

} // namespace tolvane
