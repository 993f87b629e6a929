#include "TolvaneMac/transcript/ChatTranscriptModel.h"

namespace tolvane {

int ChatTranscriptModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatTranscriptModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const ChatTranscriptRow& row = m_rows.at(index.row());
    switch (role) {
    case IdRole: return row.id;
    case KindRole: return int(row.kind);
    case ClosureKeyRole: return row.closureKey();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (row.row) return row.row->event.content.value_or(QString());
        return row.text;
    default: return {};
    }
}

QHash<int, QByteArray> ChatTranscriptModel::roleNames() const
{
    return {{IdRole, "id"}, {KindRole, "kind"}, {ClosureKeyRole, "closureKey"}, {Qt::DisplayRole, "display"}};
}

int ChatTranscriptModel::indexOf(const QString& id) const
{
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        if (m_rows[i].id == id) return int(i);
    return -1;
}

void ChatTranscriptModel::setRows(QList<ChatTranscriptRow> rows)
{
    // Common head and tail by id; the middle is removed and inserted. Rows of
    // the head and tail that changed value signal themselves.
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = rows.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && m_rows[head].id == rows[head].id) ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           m_rows[oldCount - 1 - tail].id == rows[newCount - 1 - tail].id)
        ++tail;

    QList<int> changed;
    for (qsizetype i = 0; i < head; ++i)
        if (!(m_rows[i] == rows[i])) changed.append(int(i));
    QList<int> changedTail; // indexes in the new list
    for (qsizetype k = 0; k < tail; ++k)
        if (!(m_rows[oldCount - 1 - k] == rows[newCount - 1 - k])) changedTail.append(int(newCount - 1 - k));

    const qsizetype removed = oldCount - head - tail;
    const qsizetype inserted = newCount - head - tail;
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed - 1));
        m_rows.remove(head, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, int(head), int(head + inserted - 1));
        for (qsizetype i = 0; i < inserted; ++i) m_rows.insert(head + i, rows[head + i]);
        endInsertRows();
    }
    for (int i : changed) {
        m_rows[i] = rows[i];
        Q_EMIT dataChanged(index(i), index(i));
    }
    for (int i : changedTail) {
        m_rows[i] = rows[i];
        Q_EMIT dataChanged(index(i), index(i));
    }
}

} // namespace tolvane
