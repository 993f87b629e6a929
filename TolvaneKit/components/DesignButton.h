#pragma once
// The base of the design's button classes: a push button drawn by the subclass,
// at an opacity that follows its enabled and pressed state, redrawn when the
// appearance changes. The whole widget is the hit area.

#include <QtWidgets/QAbstractButton>

namespace tolvane {

class DesignButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit DesignButton(QWidget* parent = nullptr);

    /// The opacity at which the whole button is drawn now.
    double currentOpacity() const { return opacityFor(isEnabled(), isDown()); }
    /// The opacity for an enabled or disabled, pressed or released button.
    virtual double opacityFor(bool enabled, bool pressed) const = 0;

protected:
    /// Draws the button at full opacity; the base applies the opacity to the whole.
    virtual void paintButton(QPainter& painter) = 0;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace tolvane
