/*
 * Keeps the activity lines, newest first, and tells views about the smallest row change it can
 * prove. setLines() compares two finished lists, while follow() works from the raw events and
 * builds lines only for the new ones, falling back to setLines() when the lists don't join up.
 * Both rely on ids falling from top to bottom.
 */
#include "TolvaneKit/views/settings/LiveActivityModel.h"

namespace tolvane {

LiveActivityModel::LiveActivityModel(QObject* parent) : QAbstractListModel(parent) {}

int LiveActivityModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

std::optional<LiveActivityLine> LiveActivityModel::line(int row) const
{
    if (row < 0 || row >= m_lines.size()) return std::nullopt;
    return m_lines.at(row);
}

// An invalid index has row -1, which line() turns into an empty result. Display and accessible
// text are the same: kind, label and, if known, the outcome word, separated by spaces.
QVariant LiveActivityModel::data(const QModelIndex& index, int role) const
{
    const std::optional<LiveActivityLine> l = line(index.row());
    if (!l || index.parent().isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        QString text = l->kind + QLatin1Char(' ') + l->label;
        if (l->outcome) text += QLatin1Char(' ') + LiveActivityLines::outcomeWord(*l->outcome);
        return text;
    }
    case lineRole: return QVariant::fromValue(*l);
    default: return {};
    }
}

void LiveActivityModel::setLines(QList<LiveActivityLine> lines)
{
    if (lines == m_lines) return;
    // The old head must appear unchanged somewhere in the new list: what
    // comes before it is new, what is missing after it went out of the ring.
    qsizetype added = -1;
    if (!m_lines.isEmpty()) {
        const LiveActivityLine& head = m_lines.first();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).id == head.id) {
                added = i;
                break;
            }
            if (lines.at(i).id < head.id) break; // ids fall down the list: the old head is gone
        }
    }
    // With 5, 4, 3 shown and 7, 6, 5, 4 arriving, `added` is 2 and `kept` is 2: row 2 is removed,
    // then two rows are inserted at the top.
    const qsizetype kept = added < 0 ? 0 : lines.size() - added;
    bool incremental = added >= 0 && kept <= m_lines.size();
    // A matching id is not enough: a kept line whose content changed leads to a reset.
    for (qsizetype i = 0; incremental && i < kept; ++i)
        if (!(lines.at(added + i) == m_lines.at(i))) incremental = false;
    if (!incremental) {
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
        return;
    }
    // The tail goes first, while row numbers still match the old list; inserting at the head would
    // shift them.
    if (kept < m_lines.size()) {
        beginRemoveRows({}, int(kept), int(m_lines.size() - 1));
        m_lines.resize(kept);
        endRemoveRows();
    }
    if (added > 0) {
        beginInsertRows({}, 0, int(added - 1));
        m_lines = lines.mid(0, added) + m_lines;
        endInsertRows();
    }
}

void LiveActivityModel::follow(const QList<InteractionEvent>& recent)
{
    if (m_lines.isEmpty() || recent.isEmpty()) {
        setLines(LiveActivityLines::fromRecent(recent));
        return;
    }
    // New events are those after the shown head; the ring drops from its front.
    const qint64 head = m_lines.first().id;
    qsizetype fresh = 0;
    while (fresh < recent.size() && recent.at(recent.size() - 1 - fresh).seq > head) ++fresh;
    const qsizetype kept = recent.size() - fresh;
    // Checks both ends of the overlap. With 5, 4, 3 shown and events 4, 5, 6, 7, `fresh` and
    // `kept` are 2; event 5 is the head and row 1 has id 4, so they join. If all events are new,
    // `kept` is 0 and setLines() takes over.
    const bool tail = kept > 0 && kept <= m_lines.size() && recent.at(kept - 1).seq == head
                      && m_lines.at(kept - 1).id == recent.first().seq;
    if (!tail) {
        setLines(LiveActivityLines::fromRecent(recent));
        return;
    }
    if (kept < m_lines.size()) {
        beginRemoveRows({}, int(kept), int(m_lines.size() - 1));
        m_lines.resize(kept);
        endRemoveRows();
    }
    if (fresh > 0) {
        QList<LiveActivityLine> added;
        added.reserve(fresh);
        // Walks backwards because events come oldest first and rows go newest first: 7, then 6 in
        // that example.
        for (qsizetype i = recent.size() - 1; i >= kept; --i) added.append(LiveActivityLines::lineOf(recent.at(i)));
        beginInsertRows({}, 0, int(fresh - 1));
        m_lines = added + m_lines;
        endInsertRows();
    }
}

} // namespace tolvane
