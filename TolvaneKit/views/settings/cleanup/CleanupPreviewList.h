#pragma once
// The rows of a clean-up preview (a preview can hold hundreds of helpers):
// a list model over the store's displayed rows and the delegate that paints
// each one (title, machine · cli · status, last activity, reason) with its
// two-segment "Delete" / "Skip this time" choice, edited in place. Changing
// one row's choice updates that row only. Server texts are drawn as plain
// text. Main thread.

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

namespace tolvane {

class CleanupRetentionStore;

class CleanupPreviewModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DetailRole,
        LastActivityRole, // "Last activity: …", empty without one
        ReasonRole,
        ChoiceRole,       // true: Delete
        EditableRole,     // the choice can be changed now
    };

    explicit CleanupPreviewModel(CleanupRetentionStore* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// ChoiceRole: stores the owner's choice for the row.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// The store's rows were replaced (a new preview, or none).
    void reload();
    /// These rows' choices changed.
    void choicesChanged(const QStringList& ids);
    /// Every row's editable state follows the store's busy flag.
    void busyChanged();

private:
    QPointer<CleanupRetentionStore> m_store;
    QHash<QString, QList<int>> m_rowsById;
    int m_count = 0;
};

class CleanupPreviewDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CleanupPreviewDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    /// The segment of a row painted at `rowRect` (`remove`: "Delete", else "Skip this time").
    static QRect segmentRect(const QRect& rowRect, bool remove);
    static int rowHeight();
    /// How many rows have been painted (for measurements).
    qint64 paintCount() const { return m_paints; }

private:
    mutable qint64 m_paints = 0;
};

/// The list of preview rows. Rows are all one height, so a change of one
/// row's choice cannot move the others: only that row is drawn again (the
/// plain list view lays out and repaints every row in view on any change).
class CleanupPreviewRowsView final : public QListView {
    Q_OBJECT
public:
    explicit CleanupPreviewRowsView(QWidget* parent = nullptr);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;
};

} // namespace tolvane
