#pragma once
// The connectors list's rows on the shared filterable list: MCP server rows
// are painted here (`MCPConnectorRow`), Google rows get the height of their
// row widget (which the sheet places over them), and every other row of the
// list (section titles, blocks, the empty state) is left to the list's own
// delegate.

#include "TolvaneKit/models/connectors/ConnectorTools.h"

#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

namespace tolvane {

class ConnectorListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// The visible item at a flat position (null: none).
    using ItemAt = std::function<const ConnectorItem*(qsizetype)>;

    ConnectorListDelegate(QAbstractItemDelegate* fallback, ItemAt itemAt, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// The Google row widgets outlive a replacement of the rows (the sheet
    /// places them again or deletes them); every other block goes as usual.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

private:
    const ConnectorItem* itemOf(const QModelIndex& index) const;

    QPointer<QAbstractItemDelegate> m_fallback;
    ItemAt m_itemAt;
};

} // namespace tolvane
