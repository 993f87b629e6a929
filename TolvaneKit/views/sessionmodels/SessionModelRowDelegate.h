#pragma once
// Paints one row of the session model picker's list, in the look of its mode:
// embedded rows in the information sheet's type scale (one line for the name,
// one for the id, cut), sheet rows in body and monospaced caption text. A
// model row carries the subscription badge, the tier pill, the current-model
// mark and the favourite star (36 x 36 at the trailing edge); the keyboard
// highlight is the accent colour at 12 % behind a rounded rectangle. Heights
// depend on the row kind only, so laying out a long list measures no text.

#include <QtWidgets/QStyledItemDelegate>

namespace tolvane {

class SessionModelRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SessionModelRowDelegate(bool embedded, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Row heights by kind.
    int heightOf(int kind) const;
    /// The star's press area in a model row.
    QRect starRect(const QRect& row) const;
    /// Rows whose main press is refused are drawn dimmed.
    void setRowsEnabled(bool enabled) { m_rowsEnabled = enabled; }

private:
    void paintModel(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintHeader(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    bool m_embedded;
    bool m_rowsEnabled = true;
};

} // namespace tolvane
