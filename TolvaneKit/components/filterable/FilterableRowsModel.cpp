/*
 * Presents items, section headers and other rows as one flat list, in which an entry holds only a
 * kind and an index. Item texts and states are not stored: each request is passed on to the
 * `Source`, so a change there shows once `refreshItem` or `refreshItems` makes the view ask again.
 * A change in which rows exist goes through `setEntries`, which also rebuilds the map from item
 * index to row.
 */
#include "TolvaneKit/components/filterable/FilterableRowsModel.h"

namespace tolvane {

FilterableRowsModel::FilterableRowsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void FilterableRowsModel::setEntries(QList<Entry> entries, QList<SectionInfo> sections, const Source* source)
{
    beginResetModel();
    m_entries = std::move(entries);
    m_sections = std::move(sections);
    // Only the pointer is kept and it is read on later requests, so the source has to stay valid
    // until another one is set. Null is allowed and leaves items empty and disabled.
    m_source = source;
    m_rowOfItem.clear();
    for (int row = 0; row < m_entries.size(); ++row) {
        const Entry& e = m_entries.at(row);
        if (e.kind != Kind::item) continue;
        // Header, item 0, item 1, divider, item 2 gives the map 1, 2, 4. Item indices skipped by
        // the entries keep -1, which means no row.
        if (e.index >= m_rowOfItem.size()) m_rowOfItem.resize(e.index + 1, -1);
        m_rowOfItem[e.index] = row;
    }
    endResetModel();
}

void FilterableRowsModel::refreshItems()
{
    // With no entries the last row would be -1, which yields no valid index to signal.
    if (m_entries.isEmpty()) return;
    Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1));
}

void FilterableRowsModel::refreshItem(qsizetype flatIndex)
{
    const int row = rowOfItem(flatIndex);
    if (row >= 0) Q_EMIT dataChanged(index(row), index(row));
}

int FilterableRowsModel::rowOfItem(qsizetype flatIndex) const
{
    if (flatIndex < 0 || flatIndex >= m_rowOfItem.size()) return -1;
    return m_rowOfItem.at(flatIndex);
}

FilterableRowContent FilterableRowsModel::content(int row) const
{
    const Entry& e = m_entries.at(row);
    if (e.kind != Kind::item || !m_source) return {};
    // Painting passes the live highlight, unlike `data`, which asks for the unhighlighted content.
    // The caller must give a row within range.
    return m_source->rowContent(e.index, m_source->isRowHighlighted(e.index));
}

bool FilterableRowsModel::isItemHighlighted(int row) const
{
    const Entry& e = m_entries.at(row);
    return e.kind == Kind::item && m_source && m_source->isRowHighlighted(e.index);
}

bool FilterableRowsModel::isItemEnabled(int row) const
{
    const Entry& e = m_entries.at(row);
    return e.kind == Kind::item && m_source && m_source->isRowEnabled(e.index);
}

int FilterableRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant FilterableRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size()) return {};
    const Entry& e = m_entries.at(index.row());
    switch (role) {
    case KindRole: return int(e.kind);
    case IndexRole: return qint64(e.index);
    default: break;
    }
    // Header indices point into `m_sections`, not at items, so headers must be answered before the
    // source is asked.
    if (e.kind == Kind::header) {
        const SectionInfo& s = m_sections.at(e.index);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return s.title;
        case IdentifierRole: return s.headerIdentifier.isEmpty() ? QVariant() : QVariant(s.headerIdentifier);
        default: return {};
        }
    }
    if (e.kind != Kind::item || !m_source) return {};
    switch (role) {
    case Qt::DisplayRole: return m_source->rowContent(e.index, false).title;
    case Qt::AccessibleTextRole: {
        const FilterableRowContent c = m_source->rowContent(e.index, false);
        return c.accessibleLabel.isEmpty() ? c.title : c.accessibleLabel;
    }
    case Qt::AccessibleDescriptionRole:
    case AccessibleValueRole: return m_source->rowContent(e.index, false).accessibleValue;
    case SelectedRole: return m_source->rowContent(e.index, false).accessibleSelected;
    case HighlightedRole: return m_source->isRowHighlighted(e.index);
    case EnabledRole: return m_source->isRowEnabled(e.index);
    case IdentifierRole: {
        const QString id = m_source->rowIdentifier(e.index);
        return id.isEmpty() ? QVariant() : QVariant(id);
    }
    default: return {};
    }
}

Qt::ItemFlags FilterableRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_entries.size()) return Qt::NoItemFlags;
    const Entry& e = m_entries.at(index.row());
    // No row is selectable, so the view's own selection stays out of play and the highlight comes
    // from the source alone.
    if (e.kind == Kind::item) return m_source && m_source->isRowEnabled(e.index) ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

} // namespace tolvane
