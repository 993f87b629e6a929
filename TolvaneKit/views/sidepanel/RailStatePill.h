#pragma once
// A state word in a capsule outline: the text as given (11.5 pt medium) in
// the tint, padded 9 by 3 pt, outlined 1 pt in the tint at 0.6 opacity, no
// fill, always at its ideal size. Delegates use `size` and `paint`.

#include "TolvaneKit/components/DynamicColor.h"

#include <QtWidgets/QWidget>

class QPainter;

namespace tolvane {

class RailStatePill : public QWidget {
    Q_OBJECT
public:
    RailStatePill(QString text, DynamicColor tint, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const DynamicColor& tint() const { return m_tint; }
    void setState(const QString& text, const DynamicColor& tint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QFont font();
    static QSize size(const QString& text);
    /// Draws the pill with its top-left corner at `origin`.
    static void paint(QPainter& painter, const QPointF& origin, const QString& text, const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    DynamicColor m_tint;
};

} // namespace tolvane
