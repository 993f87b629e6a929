#pragma once
// Paints one line of the live activity panel without a widget: the kind in
// bold caption, the label in caption (cut to the space left), and at the
// right edge, when the line has one, the outcome word in the smaller caption
// size, amber for no state change and errors (dark 1.0/0.62/0.3, light
// 0.48/0.16/0.0), muted otherwise. 4 points above and below, 8 between parts.

#include "TolvaneKit/telemetry/LiveActivityLine.h"

#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

namespace tolvane {

class LiveActivityLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LiveActivityLineDelegate(QObject* parent = nullptr);

    static QFont kindFont();
    static QFont labelFont();
    static QFont outcomeFont();
    /// The outcome word's colour in `dark` or light appearance.
    static QColor outcomeColor(InteractionOutcome outcome, bool dark);
    static int lineHeight();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tolvane
