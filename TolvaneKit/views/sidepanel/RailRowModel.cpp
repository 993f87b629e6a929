/*
 * Feeds a list view from a flat list of rows; `setRows` is the one place that changes them, and
 * `row` and `data` read them.
 */
#include "TolvaneKit/views/sidepanel/RailRowModel.h"

namespace tolvane {

RailRowModel::RailRowModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void RailRowModel::setRows(QList<RailRow> rows)
{
    if (rows == m_rows) return;
    bool sameKeys = rows.size() == m_rows.size();
    // Keys are compared by position, so a mere reorder, say a, b to b, a, also resets.
    for (qsizetype i = 0; sameKeys && i < rows.size(); ++i) sameKeys = rows[i].key == m_rows[i].key;
    if (!sameKeys) {
        beginResetModel();
        m_rows = std::move(rows);
        // Counted before the reset ends, so slots of `modelReset` read the new number.
        ++m_resets;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i]) continue;
        m_rows[i] = rows[i];
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at);
    }
}

// The pointer holds only until the next `setRows`.
const RailRow* RailRowModel::row(int index) const
{
    return index >= 0 && index < m_rows.size() ? &m_rows[index] : nullptr;
}

int RailRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RailRowModel::data(const QModelIndex& index, int role) const
{
    const RailRow* r = row(index.row());
    if (!r) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return r->title;
    case Qt::AccessibleDescriptionRole: return r->accessibleHint;
    // Tooltips can render rich text; escaping keeps a title's markup literal.
    case Qt::ToolTipRole: return r->title.toHtmlEscaped();
    case RowRole: return QVariant::fromValue(*r);
    case KeyRole: return r->key;
    case AccessibleIdRole: return r->accessibleId;
    default: return {};
    }
}

} // namespace tolvane
