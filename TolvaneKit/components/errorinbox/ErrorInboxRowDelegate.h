#pragma once
// Paints the error inbox rows: an app row (name, new and open counts, a
// chevron) and a group row (status chip, title cut to three lines while
// closed, the summary line and, while open, the sample box, note and fix).
// Rows are rounded cards of the grouped colour with 8 points between them.

#include "TolvaneKit/components/errorinbox/ErrorInboxRow.h"

#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

namespace tolvane {

class ErrorInboxRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kGap = 8;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The colour of a status chip: red for "new", orange for "open", the
    /// secondary colour otherwise.
    static QColor statusColor(const QString& status, const QWidget* widget);
    /// The sample box's text: the sample's text, or "No sample was kept.".
    static QString sampleText(const ErrorInboxGroup& group);
};

} // namespace tolvane
