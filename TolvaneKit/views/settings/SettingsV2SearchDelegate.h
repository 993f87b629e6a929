#pragma once
// Paints the settings search rows: a heading (the section in capitals), or
// a result (label semibold, "section  ›  tab", help in at most two lines,
// the value when there is one) on a rounded accent fill while selected.
// The first occurrence of the query in the label and the help is marked
// with a yellow background run; server texts are always laid out as plain
// text.

#include <QtWidgets/QStyledItemDelegate>

namespace tolvane {

class SettingsV2SearchDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The range of the first case-insensitive occurrence of `query` in `text`
    /// (start, length), or none when `query` is empty or absent.
    static std::optional<std::pair<int, int>> markedRange(const QString& text, const QString& query);
};

} // namespace tolvane
