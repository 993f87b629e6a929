#pragma once
// The rows of the alert list over an `AlertCheckModel`: one row per listed
// alert, in the model's order. An appended page inserts its rows (no reset);
// a fresh copy of one alert changes its row; a new selection changes the two
// rows involved. A row's accessible description is "alert-row-<id>".
// No networking, no painting.

#include <QtCore/QAbstractListModel>

#include <optional>

namespace tolvane {

class AlertCheckModel;
struct AlertAuditItem;

class AlertCheckListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        BodyRole,
        /// Session title and machine · CLI, joined by " — ".
        SessionLineRole,
        TimeRole,
        SelectedRole,
    };

    explicit AlertCheckListModel(AlertCheckModel* model, QObject* parent = nullptr);

    AlertCheckModel* source() const { return m_model; }
    /// The alert of a row; null outside the list.
    const AlertAuditItem* itemAt(const QModelIndex& index) const;
    /// The row of an id, -1 when not listed.
    int rowOf(const QString& id) const;

    /// " — " between the session's title and its machine · CLI, the empty ones left out.
    static QString sessionLine(const AlertAuditItem& item);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void selectionMoved();

    AlertCheckModel* m_model;
    int m_rows = 0;
    std::optional<QString> m_selected;
};

} // namespace tolvane
