#pragma once
// A round floating button for one session action: a symbol at 19 points in
// the design's text colour, centred in a 48-point circle on the floating
// control surface. Its tooltip and accessible name are `label`, its
// objectName `identifier` (the one field that may change later). The widget
// is larger than the circle by the room of the surface's shadow; only the
// circle takes clicks. Pressing it emits `clicked` once.

#include <QtWidgets/QAbstractButton>

namespace tolvane {

class SessionRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 48;
    static constexpr int symbolSize = 19;

    SessionRoundButton(const QString& systemImage, const QString& label, const QString& identifier,
                       QWidget* parent = nullptr);

    QString systemImage() const { return m_systemImage; }
    QString label() const { return m_label; }
    /// Replaces the tooltip and accessible name together.
    void setLabel(const QString& label);
    QString identifier() const { return objectName(); }
    void setIdentifier(const QString& identifier) { setObjectName(identifier); }
    /// The circle inside the widget.
    QRectF circleRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_systemImage;
    QString m_label;
};

} // namespace tolvane
