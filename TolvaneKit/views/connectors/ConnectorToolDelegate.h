#pragma once
// Paints one tool row: the title (or the name) with the "Read-only view"
// badge, the name in the monospaced accent type, and the description when
// there is one (cut to one line). Heights come from font metrics alone, so
// a list of thousands of tools lays out without measuring any text.

#include <QtWidgets/QStyledItemDelegate>

namespace tolvane {

class ConnectorToolDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr const char* badgeText = "Read-only view";
    /// Height of a row with or without a description.
    static int rowHeight(bool hasDescription);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tolvane
