#pragma once
// The capsule that shows the state or grade of one check: the check's chip
// label in caption semibold, in the chip colour (live for correct, orange for
// vague, danger for wrong, the secondary colour otherwise) on that colour at
// 0.15, padded 8 by 3, never wrapped. Rows paint it with `paint`; the detail
// shows it as this widget ("alert-chip").

#include "TolvaneKit/components/DynamicColor.h"
#include "TolvaneKit/models/alerts/AlertAuditCheck.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class AlertVerdictChip : public QWidget {
    Q_OBJECT
public:
    explicit AlertVerdictChip(AlertAuditCheck check, QWidget* parent = nullptr);

    void setCheck(AlertAuditCheck check);
    const AlertAuditCheck& check() const { return m_check; }
    QString text() const { return m_check.chipLabel(); }

    /// The chip colour: it depends only on the state and the verdict.
    static const DynamicColor& colorOf(const AlertAuditCheck& check);
    static QFont font();
    static QSize sizeFor(const QString& label, const QFont& font);
    /// Paints the chip with its top-left corner at `origin`; returns its rectangle.
    static QRect paint(QPainter& painter, QPoint origin, const AlertAuditCheck& check, const QWidget* widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AlertAuditCheck m_check;
};

} // namespace tolvane
