#pragma once
// The rows of the session model picker's list (section titles, collapsible
// headers, model rows, "No matches") as one list model. No networking, no
// painting: the delegate reads the row behind each index.

#include "TolvaneKit/models/sessionmodels/SessionModelPickerContent.h"

#include <QtCore/QAbstractListModel>

namespace tolvane {

class SessionModelListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using Row = SessionModelPickerContent::Row;
    enum Role {
        KindRole = Qt::UserRole + 1,
        ModelIdRole,
        HighlightedRole,
        FavoriteRole,
        CurrentRole,
        OpenRole,
        KeyRole,
        /// "Add <label> to favorites" / "Remove <label> from favorites".
        StarLabelRole,
    };

    explicit SessionModelListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// Replaces the rows: rows of the same kinds in the same places change in
    /// place (one `dataChanged` over the changed span), anything else resets.
    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }
    const Row* rowAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr; }
    /// The first model row with this id (a row that can take the highlight when `selectable`).
    int rowOf(const QString& modelId, bool selectable = true) const;

private:
    QList<Row> m_rows;
};

} // namespace tolvane
