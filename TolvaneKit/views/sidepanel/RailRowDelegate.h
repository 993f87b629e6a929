#pragma once
// Paints one `RailRow` as a side panel card: the leading symbol (muted), the
// title (15 pt, up to its line count, struck and muted when done), the pill
// on the title line or at the end of the foot line, the report line (12.5
// pt) and the foot line (12 pt: left text truncated, right text whole).
// Each row ends 8 pt below its card. Text layouts are measured per width.

#include <QtWidgets/QStyledItemDelegate>

namespace tolvane {

struct RailRow;

class RailRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowGap = 8;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The card's height for `row` at `width` (without the gap).
    static int cardHeight(const RailRow& row, int width);
};

} // namespace tolvane
