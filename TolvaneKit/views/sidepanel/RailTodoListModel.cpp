/*
 * Flattens each to-do or test into the strings and flags its row shows, and serves those values by
 * row number. `value` fills one row, and the caller passes the rows to `setEntries` together with
 * the entries they came from. The two lists are looked up by the same row number, so they must
 * arrive in the same order and length. `setEntries` compares only the row values with the old ones
 * to choose its notice, and `data` reads from the stored rows.
 */
#include "TolvaneKit/views/sidepanel/RailTodoListModel.h"

namespace tolvane {

namespace RailTodoRows {

// Each kind fills its own fields and leaves the rest at their defaults, so the equality check in
// `setEntries` sees a change of kind as well as of text.
RailTodoRowValue value(const RailTodoListEntry& entry, const QDateTime& now, const QSet<QString>& changingTestIds)
{
    RailTodoRowValue row;
    row.key = entry.id();
    if (const RailTodo* todo = entry.todo()) {
        row.kind = RailTodoRowValue::Kind::todo;
        row.title = todo->text;
        row.done = todo->state == RailTodoState::done;
        row.waiting = !row.done && RailTodoListBuilder::waitingDays(*todo, now).has_value();
        row.subtitle = RailTodoListBuilder::todoSubtitle(*todo, now);
        if (!row.done) row.pill = RailTodoStates::label(todo->state);
        // A hint with what "Log in" and where "Settings" becomes "Try: Log in - Settings"; without
        // a where it stops after "Log in".
        for (const RailVeskToTest& t : todo->veskToTest)
            row.hints.append(QStringLiteral("Try: ") + t.what + (t.where ? QStringLiteral(" - ") + *t.where : QString()));
        return row;
    }
    // An entry that holds no to-do must hold a test: the pointer is dereferenced without a check.
    const RailTest& test = *entry.test();
    row.title = test.what;
    if (test.isAnswered() && !changingTestIds.contains(test.id)) {
        row.kind = RailTodoRowValue::Kind::answeredTest;
        row.subtitle = RailTodoListBuilder::answeredTestSubtitle(test, now);
        row.problem = test.testResult() == RailTestResult::problem;
        return row;
    }
    row.kind = RailTodoRowValue::Kind::openTest;
    row.whereExpect = QStringLiteral("Where: ") + test.where.value_or(QStringLiteral("-")) + QStringLiteral(" \u00B7 Expect: ")
                      + test.expect.value_or(QStringLiteral("-"));
    if (test.helper) row.helper = test.helper->title ? QString(*test.helper->title).remove(QStringLiteral("**")) : QStringLiteral("Helper");
    return row;
}

QString spokenText(const RailTodoRowValue& row)
{
    QStringList parts{row.title};
    switch (row.kind) {
    case RailTodoRowValue::Kind::todo:
        if (row.done) parts.append(QStringLiteral("crossed off"));
        if (!row.pill.isEmpty()) parts.append(row.pill);
        if (!row.subtitle.isEmpty()) parts.append(row.subtitle);
        parts.append(row.hints);
        break;
    case RailTodoRowValue::Kind::openTest:
        parts.append(QStringLiteral("test to try"));
        parts.append(row.whereExpect);
        if (!row.helper.isEmpty()) parts.append(row.helper);
        break;
    case RailTodoRowValue::Kind::answeredTest:
        parts.append(row.subtitle);
        break;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace RailTodoRows

RailTodoListModel::RailTodoListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void RailTodoListModel::setEntries(QList<RailTodoListEntry> entries, QList<RailTodoRowValue> rows)
{
    bool sameKeys = rows.size() == m_rows.size();
    // The size comparison comes first and ends the loop before it starts, so `m_rows[i]` is not
    // read past its end.
    for (qsizetype i = 0; sameKeys && i < rows.size(); ++i) sameKeys = rows[i].key == m_rows[i].key;
    if (!sameKeys) {
        beginResetModel();
        m_entries = std::move(entries);
        m_rows = std::move(rows);
        ++m_resets;
        endResetModel();
        return;
    }
    // Entries are replaced even when all rows compare equal, since only the displayed values were
    // compared.
    m_entries = std::move(entries);
    // One notice spanning the changed rows: the list measures itself once.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i]) continue;
        m_rows[i] = std::move(rows[i]);
        if (first < 0) first = i;
        last = i;
    }
    // If rows 2 and 5 changed, the notice covers 2 to 5, unchanged 3 and 4 included; with no
    // change `first` stays -1 and nothing is sent.
    if (first >= 0) Q_EMIT dataChanged(index(int(first)), index(int(last)));
}

// The pointer goes stale at the next `setEntries`, which replaces the list.
const RailTodoListEntry* RailTodoListModel::entry(int row) const
{
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

const RailTodoRowValue* RailTodoListModel::rowValue(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

int RailTodoListModel::rowOf(const QString& key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key) return int(i);
    return -1;
}

int RailTodoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RailTodoListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, for which `rowValue` gives null.
    const RailTodoRowValue* row = rowValue(index.row());
    if (!row) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return RailTodoRows::spokenText(*row);
    case KeyRole:
        return row->key;
    default:
        return {};
    }
}

} // namespace tolvane
