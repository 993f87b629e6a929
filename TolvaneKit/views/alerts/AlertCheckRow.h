#pragma once
// Paints one row of the alert list: the title in bold (wrapping) with the
// verdict chip at the trailing top, the body (at most three lines), the
// session line (at most two, secondary) and the send time (secondary), on the
// group colour, or on the accent at 0.18 when the row is selected. Heights
// are cached per text and width, so a layout of many rows stays cheap and a
// paint touches only the rows on screen.

#include <QtCore/QHash>
#include <QtWidgets/QStyledItemDelegate>

namespace tolvane {

class AlertCheckRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit AlertCheckRow(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Rows painted so far (tests: only rows in view are painted).
    int paintCount() const { return m_paints; }

private:
    struct Layout {
        QRect title, chip, body, session, time;
        int height = 0;
    };
    Layout layoutFor(const QModelIndex& index, int width) const;
    int wrappedHeight(const QString& text, const QFont& font, int width, int maxLines) const;

    mutable QHash<QString, int> m_heights;
    mutable int m_paints = 0;
};

} // namespace tolvane
