/*
 * Offers error inbox rows to Qt views as a flat list, turning each new list into either a full
 * reset or single-row updates.
 */
#include "TolvaneKit/views/errorinbox/ErrorInboxListModel.h"

namespace tolvane {

int ErrorInboxListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ErrorInboxListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const ErrorInboxRow& row = m_rows.at(index.row());
    switch (role) {
    case rowRole: return QVariant::fromValue(row);
    case identifierRole: return row.identifier();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.kind == ErrorInboxRow::Kind::app ? row.app.app : row.group.title;
    default: return {};
    }
}

// Keeps the row objects in place when identifiers and order match. Going from a, b, c to a,
// changed b, c signals row 1 only; dropping b resets the model, which invalidates views' indexes.
void ErrorInboxListModel::setRows(QList<ErrorInboxRow> rows)
{
    // The size test must come first, as this form of `std::equal` reads as many elements from the
    // second list as the first has.
    const bool sameShape = rows.size() == m_rows.size()
        && std::equal(rows.begin(), rows.end(), m_rows.begin(),
                      [](const ErrorInboxRow& a, const ErrorInboxRow& b) { return a.identifier() == b.identifier(); });
    if (!sameShape) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i]) continue;
        m_rows[i] = rows[i];
        Q_EMIT dataChanged(index(i), index(i));
    }
}

// Linear search for the first match; -1 means not found.
int ErrorInboxListModel::find(const QString& identifier) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].identifier() == identifier) return i;
    return -1;
}

} // namespace tolvane
