/*
 * Feeds the picker's rows to a Qt view as a flat, read-only list. New content enters through
 * setRows(), which compares it with the rows already held and then either resets the view or
 * reports one changed span. data() answers from the stored row, choosing a field or joining a
 * label with its state for assistive technology.
 */
#include "TolvaneKit/views/sessionmodels/SessionModelListModel.h"

namespace tolvane {

SessionModelListModel::SessionModelListModel(QObject* parent) : QAbstractListModel(parent) {}

int SessionModelListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent reports zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SessionModelListModel::data(const QModelIndex& index, int role) const
{
    const Row* row = rowAt(index.row());
    if (!row || index.parent().isValid()) return {};
    const bool isModel = row->kind == Row::Kind::model;
    switch (role) {
    case Qt::DisplayRole: return isModel ? row->option.label : row->title;
    case Qt::AccessibleTextRole:
        if (isModel) return row->current ? row->option.label + QStringLiteral(", Current model") : row->option.label;
        if (row->kind == Row::Kind::noMatches) return row->title;
        return row->kind == Row::Kind::sectionTitle ? row->title
                                                    : row->title + (row->open ? QStringLiteral(", Expanded") : QStringLiteral(", Collapsed"));
    case KindRole: return int(row->kind);
    case ModelIdRole: return isModel ? QVariant(row->option.id) : QVariant();
    case HighlightedRole: return row->highlighted;
    case FavoriteRole: return row->favorite;
    case CurrentRole: return row->current;
    case OpenRole: return row->open;
    case KeyRole: return row->key;
    case StarLabelRole:
        if (!isModel) return {};
        return row->favorite ? QStringLiteral("Remove ") + row->option.label + QStringLiteral(" from favorites")
                             : QStringLiteral("Add ") + row->option.label + QStringLiteral(" to favorites");
    default: break;
    }
    return {};
}

void SessionModelListModel::setRows(QList<Row> rows)
{
    bool sameShape = rows.size() == m_rows.size();
    // Only the kinds are compared here, so a new label or highlight on a row of the same kind does
    // not cost a full reset.
    for (qsizetype i = 0; sameShape && i < rows.size(); ++i) sameShape = rows.at(i).kind == m_rows.at(i).kind;
    if (!sameShape) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    qsizetype first = -1;
    qsizetype last = -1;
    // If rows 1 and 3 of five differ, the span is 1 to 3 and includes the unchanged row 2. With no
    // difference, first stays -1 and nothing is emitted.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i)) continue;
        if (first < 0) first = i;
        last = i;
    }
    m_rows = std::move(rows);
    if (first >= 0) Q_EMIT dataChanged(index(int(first)), index(int(last)));
}

int SessionModelListModel::rowOf(const QString& modelId, bool selectable) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows.at(i);
        // The flag must match exactly: false finds a row that cannot take the highlight, not a row
        // of either sort.
        if (row.kind == Row::Kind::model && row.option.id == modelId && row.selectable == selectable) return int(i);
    }
    return -1;
}

} // namespace tolvane
