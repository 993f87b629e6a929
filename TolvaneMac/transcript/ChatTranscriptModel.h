#pragma once
// The rows of a conversation transcript as a list model. `setRows` diffs the
// new rows against the shown ones by id: rows that keep their place and value
// signal nothing, a row whose value (event, closure key, marks) changed
// signals `dataChanged` for itself only, runs of added rows are inserted as
// one range and runs of removed rows removed as one. An event appended to the
// conversation therefore inserts exactly one row, also when the window drops
// its oldest row at the same time; that change, the common one, is found by
// comparing ids in order, without looking them up.

#include "TolvaneMac/transcript/ChatTranscriptRow.h"

#include <QtCore/QAbstractListModel>

namespace tolvane {

class ChatTranscriptModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, KindRole, ClosureKeyRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ChatTranscriptRow>& rows() const { return m_rows; }
    const ChatTranscriptRow& row(int index) const { return m_rows.at(index); }
    /// The index of the row with this id, or -1.
    int indexOf(const QString& id) const;

    /// Replaces the rows with the smallest set of model signals.
    void setRows(QList<ChatTranscriptRow> rows);

    /// The most old rows a change may drop at once and still be told as a
    /// slide of the window (see `slide`).
    static constexpr qsizetype maxSlideDrop = 64;

private:
    /// Tells a change that keeps the head, drops a run of old rows after it
    /// and appends new rows, in one pass of id comparisons; false (and
    /// nothing told) for any other change.
    bool slide(const QList<ChatTranscriptRow>& rows);
    void updateRow(qsizetype at, const ChatTranscriptRow& row);

    QList<ChatTranscriptRow> m_rows;
};

} // namespace tolvane
