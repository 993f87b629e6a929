#include "TolvaneMac/transcript/ChatTranscriptModel.h"

#include <algorithm>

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

void ChatTranscriptModel::updateRow(qsizetype at, const ChatTranscriptRow& row)
{
    if (m_rows[at] == row) return;
    m_rows[at] = row;
    Q_EMIT dataChanged(index(int(at)), index(int(at)));
}

bool ChatTranscriptModel::slide(const QList<ChatTranscriptRow>& rows)
{
    // The common change, told without looking ids up: the same head, then a
    // run of old rows gone (the window dropped them), then the old rows in
    // their order, then new rows at the end.
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = rows.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && m_rows[head].id == rows[head].id) ++head;
    qsizetype dropped = 0;
    if (head < oldCount && head < newCount) {
        const qsizetype limit = std::min(oldCount - head, maxSlideDrop);
        for (dropped = 1; dropped < limit && m_rows[head + dropped].id != rows[head].id; ++dropped) {
        }
        if (dropped >= limit) return false;
    } else if (head < oldCount) {
        dropped = oldCount - head;
    }
    const qsizetype kept = oldCount - head - dropped;
    if (kept > newCount - head) return false;
    for (qsizetype t = 0; t < kept; ++t)
        if (m_rows[head + dropped + t].id != rows[head + t].id) return false;

    for (qsizetype i = 0; i < head; ++i) updateRow(i, rows[i]);
    if (dropped > 0) {
        beginRemoveRows({}, int(head), int(head + dropped - 1));
        m_rows.remove(head, dropped);
        endRemoveRows();
    }
    for (qsizetype t = 0; t < kept; ++t) updateRow(head + t, rows[head + t]);
    if (head + kept < newCount) {
        beginInsertRows({}, int(head + kept), int(newCount - 1));
        m_rows.append(rows.mid(head + kept));
        endInsertRows();
    }
    return true;
}

void ChatTranscriptModel::setRows(QList<ChatTranscriptRow> rows)
{
    if (slide(rows)) return;
    // One walk over both lists: rows of the same id at the same place are
    // compared by value; runs of old rows the new list lacks are removed, runs
    // of new rows the old list lacks are inserted, each as one range. A row
    // that moved is removed where it was and inserted where it now stands.
    QSet<QString> newIDs;
    newIDs.reserve(rows.size());
    for (const ChatTranscriptRow& row : rows) newIDs.insert(row.id);
    QSet<QString> oldAhead;
    oldAhead.reserve(m_rows.size());
    for (const ChatTranscriptRow& row : m_rows) oldAhead.insert(row.id);

    qsizetype i = 0;
    qsizetype j = 0;
    auto removeRun = [&](qsizetype count) {
        beginRemoveRows({}, int(i), int(i + count - 1));
        for (qsizetype k = 0; k < count; ++k) oldAhead.remove(m_rows[i + k].id);
        m_rows.remove(i, count);
        endRemoveRows();
    };
    while (i < m_rows.size() || j < rows.size()) {
        if (i < m_rows.size() && j < rows.size() && m_rows[i].id == rows[j].id) {
            oldAhead.remove(m_rows[i].id);
            if (!(m_rows[i] == rows[j])) {
                m_rows[i] = rows[j];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            ++i;
            ++j;
            continue;
        }
        if (i < m_rows.size() && (j >= rows.size() || !newIDs.contains(m_rows[i].id))) {
            qsizetype count = 1;
            while (i + count < m_rows.size() && !newIDs.contains(m_rows[i + count].id)) ++count;
            if (j >= rows.size()) count = m_rows.size() - i;
            removeRun(count);
            continue;
        }
        if (j < rows.size() && !oldAhead.contains(rows[j].id)) {
            qsizetype count = 1;
            while (j + count < rows.size() && !oldAhead.contains(rows[j + count].id)) ++count;
            beginInsertRows({}, int(i), int(i + count - 1));
            for (qsizetype k = 0; k < count; ++k) m_rows.insert(i + k, rows[j + k]);
            endInsertRows();
            i += count;
            j += count;
            continue;
        }
        // Both rows exist in the other list, in another order: the old one moved.
        removeRun(1);
    }
}

} // namespace tolvane
