/*
 * Stores the display items and serves them to views through roles. A new list is compared with the
 * old one by id, and only the differing middle is removed and inserted, so views keep selection
 * and scroll position for the rows that stay. Row signals come first, then the new values and the
 * key lookup are put in place, and changed items are announced last.
 */
#include "TolvaneMac/sidebar/MacSessionOrganizerModel.h"

#include "TolvaneKit/models/rail/SessionRailListModel.h"

namespace tolvane {

MacSessionOrganizerModel::MacSessionOrganizerModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// For old ids A B C D and new ids A X D, head and tail are both 1: rows 1 to 2 are removed and one
// row is inserted at 1. A reordered item inside the middle is removed and inserted again, not
// moved.
void MacSessionOrganizerModel::setItems(QList<MacSessionOrganizerItem> items)
{
    const qsizetype oldCount = m_items.size();
    const qsizetype newCount = items.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && m_items.at(head).id == items.at(head).id) ++head;
    qsizetype tail = 0;
    // Subtracting head stops an item from being counted at both ends. Going from A to A would
    // otherwise give a head and a tail of 1 and a middle of -1.
    while (tail < oldCount - head && tail < newCount - head
           && m_items.at(oldCount - 1 - tail).id == items.at(newCount - 1 - tail).id)
        ++tail;
    // Kept items whose value changed, in new positions.
    QList<int> changed;
    // The comparison has to happen now, while m_items still holds the old values.
    for (qsizetype i = 0; i < head; ++i)
        if (!(m_items.at(i) == items.at(i))) changed.append(int(i));
    for (qsizetype k = 0; k < tail; ++k) {
        const qsizetype o = oldCount - 1 - k;
        const qsizetype n = newCount - 1 - k;
        // The new position is recorded, because the signal is sent after the rows have shifted.
        if (!(m_items.at(o) == items.at(n))) changed.append(int(n));
    }
    const qsizetype oldMiddle = oldCount - head - tail;
    const qsizetype newMiddle = newCount - head - tail;
    if (oldMiddle > 0) {
        beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
        m_items.remove(head, oldMiddle);
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows({}, int(head), int(head + newMiddle - 1));
        for (qsizetype i = 0; i < newMiddle; ++i) m_items.insert(head + i, items.at(head + i));
        endInsertRows();
    }
    // Ids and row count already match at this point, so the assignment just brings in the changed
    // values of kept items and needs no row signals.
    m_items = std::move(items);
    m_rowOfKey.clear();
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).kind == MacSessionOrganizerItem::Kind::row) m_rowOfKey.insert(m_items.at(i).key, int(i));
    for (int row : changed) Q_EMIT dataChanged(index(row), index(row));
}

// The pointer is valid until the next setItems; a row out of range gives null.
const MacSessionOrganizerItem* MacSessionOrganizerModel::item(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items.at(row) : nullptr;
}

int MacSessionOrganizerModel::indexOfKey(const QString& key) const
{
    return m_rowOfKey.value(key, -1);
}

QStringList MacSessionOrganizerModel::keys() const
{
    QStringList out;
    for (const MacSessionOrganizerItem& item : m_items)
        if (item.kind == MacSessionOrganizerItem::Kind::row) out.append(item.key);
    return out;
}

int MacSessionOrganizerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant MacSessionOrganizerModel::data(const QModelIndex& index, int role) const
{
    const MacSessionOrganizerItem* it = item(index.row());
    if (!index.isValid() || !it) return {};
    const bool isRow = it->kind == MacSessionOrganizerItem::Kind::row;
    switch (role) {
    case KindRole: return int(it->kind);
    case ItemIDRole: return it->id;
    case TextRole: return it->text;
    case CountRole: return it->count;
    case CollapsedRole: return it->collapsed;
    case GroupIDRole: return it->groupID;
    // An invalid variant means there is no status. An empty string would still be valid, and the
    // delegate would reserve a line for it.
    case StatusRole: return it->status ? QVariant(*it->status) : QVariant();
    case WorkersRole: return it->workers ? QVariant::fromValue(*it->workers) : QVariant();
    case AccessRole: return it->access ? QVariant::fromValue(*it->access) : QVariant();
    case Qt::DisplayRole: return it->text;
    default: break;
    }
    // The roles above are answered for every kind; from here on, lines other than session rows
    // offer just their accessible text.
    if (!isRow) {
        if (role == Qt::AccessibleTextRole) return it->text;
        return {};
    }
    switch (role) {
    case Qt::AccessibleTextRole: return it->row.spokenLabel();
    case Qt::AccessibleDescriptionRole: return it->row.accessibilityDetail.value_or(QString());
    case Qt::ToolTipRole: return SessionRailListModel::escapedToolTip(it->row);
    case SessionRailListModel::RowRole: return QVariant::fromValue(it->row);
    case SessionRailListModel::KeyRole: return it->key;
    case SessionRailListModel::CLIRole: return it->cli;
    case SessionRailListModel::PartsRole: {
        QStringList parts = SessionRailListModel::partIdentifiers(it->row);
        if (it->access)
            for (MacSessionAccessButtons::Button button : it->access->shown()) parts.append(it->access->identifier(button));
        return parts;
    }
    default: return {};
    }
}

} // namespace tolvane
