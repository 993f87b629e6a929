#pragma once
// The rows the error inbox shows: the apps of the apps screen, or the groups
// of one app (with which are open). `setRows` keeps the unchanged head and
// tail and reports only the rows that changed.

#include "TolvaneKit/components/errorinbox/ErrorInboxRow.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

namespace tolvane {

class ErrorInboxListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { rowRole = Qt::UserRole, identifierRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setRows(QList<ErrorInboxRow> rows);
    const QList<ErrorInboxRow>& rows() const { return m_rows; }
    /// The row whose identifier is `identifier`, or -1.
    int find(const QString& identifier) const;

private:
    QList<ErrorInboxRow> m_rows;
};

} // namespace tolvane
