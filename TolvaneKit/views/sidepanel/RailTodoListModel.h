#pragma once
// The To Do tab's list as a model: each merged entry (a to-do or a test)
// with the values its row shows, worked out once per refresh with the
// current moment. `setEntries` tells the view only what changed: nothing
// for equal rows, `dataChanged` for rows changed in place, a reset only
// when the rows' ids differ. `resetCount` counts resets.

#include "TolvaneKit/models/sidepanel/RailTodoListBuilder.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSet>

namespace tolvane {

/// What one To Do row shows.
struct RailTodoRowValue {
    enum class Kind { todo, openTest, answeredTest };

    /// "todo-…" or "test-…".
    QString key;
    Kind kind = Kind::todo;
    /// The to-do's text or the test's "what".
    QString title;
    /// A crossed-off to-do.
    bool done = false;
    /// A needs-you to-do that has waited beyond three days.
    bool waiting = false;
    /// The to-do's date line, or the answered test's answer line.
    QString subtitle;
    /// The to-do's state word; empty when crossed off.
    QString pill;
    /// "Try: …" lines of a to-do.
    QStringList hints;
    /// An open test's "Where: … · Expect: …" and its helper's title.
    QString whereExpect;
    QString helper;
    /// An answered test whose answer was "problem".
    bool problem = false;

    bool operator==(const RailTodoRowValue&) const = default;
};

namespace RailTodoRows {
/// The row values of `entry` at `now`; an answered test whose answer is
/// being changed shows as open.
RailTodoRowValue value(const RailTodoListEntry& entry, const QDateTime& now, const QSet<QString>& changingTestIds);
/// The one-line text a screen reader says for the row.
QString spokenText(const RailTodoRowValue& row);
} // namespace RailTodoRows

class RailTodoListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { KeyRole = Qt::UserRole + 1 };

    explicit RailTodoListModel(QObject* parent = nullptr);

    void setEntries(QList<RailTodoListEntry> entries, QList<RailTodoRowValue> rows);
    const QList<RailTodoListEntry>& entries() const { return m_entries; }
    const RailTodoListEntry* entry(int row) const;
    const RailTodoRowValue* rowValue(int row) const;
    /// The row of `key`, -1 when not shown.
    int rowOf(const QString& key) const;
    int resetCount() const { return m_resets; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<RailTodoListEntry> m_entries;
    QList<RailTodoRowValue> m_rows;
    int m_resets = 0;
};

} // namespace tolvane
