/*
 * Decides for each list row whether it is a connector or belongs to the list's own delegate. Size,
 * painting and editor removal each make that choice separately, the first two through `itemOf()`.
 * Connector items are looked up by position on every call and never kept, so replaced rows leave
 * no stale pointers here.
 */
#include "TolvaneKit/views/connectors/ConnectorListDelegate.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/filterable/FilterableRowsModel.h"
#include "TolvaneKit/views/connectors/GoogleConnectorRow.h"
#include "TolvaneKit/views/connectors/MCPConnectorRow.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

ConnectorListDelegate::ConnectorListDelegate(QAbstractItemDelegate* fallback, ItemAt itemAt, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_fallback(fallback)
    , m_itemAt(std::move(itemAt))
{
}

// Null for a row of another kind, or when no lookup was given; callers then turn to the fallback.
const ConnectorItem* ConnectorListDelegate::itemOf(const QModelIndex& index) const
{
    if (index.data(FilterableRowsModel::KindRole).toInt() != int(FilterableRowsModel::Kind::item) || !m_itemAt) return nullptr;
    return m_itemAt(index.data(FilterableRowsModel::IndexRole).toLongLong());
}

QSize ConnectorListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Google rows have one fixed height, while the height of an MCP row depends on its item.
    if (const ConnectorItem* item = itemOf(index)) {
        const int height = item->kind == ConnectorItem::Kind::google ? GoogleConnectorRow::kHeight : MCPConnectorRow::height(*item);
        return {option.rect.width(), height};
    }
    return m_fallback ? m_fallback->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
}

void ConnectorListDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Returning without a call to the base class keeps the widget alive, as the base would delete
    // it.
    if (qobject_cast<GoogleConnectorRow*>(editor)) return;
    if (m_fallback) m_fallback->destroyEditor(editor, index);
    else QStyledItemDelegate::destroyEditor(editor, index);
}

void ConnectorListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ConnectorItem* item = itemOf(index);
    if (!item) {
        if (m_fallback) m_fallback->paint(painter, option, index);
        return;
    }
    // The keyboard's row: a soft fill behind it (the Google row's widget is transparent).
    if (index.data(FilterableRowsModel::HighlightedRole).toBool()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        QColor fill = ConsolePalette::accent.resolve(option.widget);
        fill.setAlphaF(0.14);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(option.rect).adjusted(6, 1, -6, -1), 9, 9);
        painter->fillPath(shape, fill);
        painter->restore();
    }
    // A Google row gets nothing but the highlight here, since its own widget draws the content.
    if (item->kind == ConnectorItem::Kind::mcp) MCPConnectorRow::paint(*painter, option.rect, *item, option.widget);
}

} // namespace tolvane
