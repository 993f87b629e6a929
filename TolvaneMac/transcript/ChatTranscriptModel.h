#pragma once
// The rows of a conversation transcript as a list model. `setRows` diffs the
// new rows against the shown ones by id: rows that keep their place and value
// signal nothing, a row whose value (event, closure key, marks) changed
// signals `dataChanged` for itself only, runs of added rows are inserted as
// one range and runs of removed rows removed as one. An event appended to the
// conversation therefore inserts exactly one row, also when the window drops
// its oldest row at the same time.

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

private:
    QList<ChatTranscriptRow> m_rows;
};

} // namespace tolvane
