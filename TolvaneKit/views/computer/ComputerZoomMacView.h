#pragma once
// The stage of one Computer slot: paints the stream's newest frame scaled to
// the zoom state (no widget per frame; it repaints only for a new image or a
// new state) and, while the owner is in control, sends the owner's input to
// the remote page through the slot's stream:
// - a left press: "click" {"x", "y"} at the page point (every press, no drag
//   and no release);
// - the wheel: "scroll" {"deltaX", "deltaY"}, minus the wheel's pixels
//   (else its angle) truncated; swallowed also when both are 0;
// - the named keys as "key", other keys with typable text as "keys"
//   (`ComputerStageInput`); shortcuts the window takes never get here.
// Whoever controls the slot: Ctrl+wheel and a pinch (`QNativeGestureEvent`,
// where the platform sends one) zoom around the pointer, the target rounded
// to two decimals; Alt+wheel pans while zoomed. With an agent in control the
// wheel scrolls the picture. The viewport is the widget's own size; the
// state's changes that the owner makes are told through `stateChanged`
// (adopting a state from outside tells nothing). Main thread.

#include "TolvaneKit/models/computer/ComputerZoomState.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractScrollArea>

namespace tolvane {

class ComputerStreamModel;

class ComputerZoomMacView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ComputerZoomMacView(ComputerStreamModel* stream, QWidget* parent = nullptr);

    const ComputerZoomState& state() const { return m_state; }
    /// Takes a state from the host: repaints only when it differs.
    void adopt(const ComputerZoomState& state);
    void setHumanInControl(bool inControl) { m_humanInControl = inControl; }
    bool isHumanInControl() const { return m_humanInControl; }
    QSizeF viewportSize() const { return QSizeF(viewport()->size()); }

    /// What the wheel does at a viewport point; true when it was used.
    bool wheel(const QPointF& viewPoint, const QPoint& pixelDelta, const QPoint& angleDelta, Qt::KeyboardModifiers modifiers);
    /// A pinch step at a viewport point (`magnification` as the platform reports it).
    void pinch(const QPointF& viewPoint, double magnification);

    /// Paints of the stage since it was made (for the benchmark and tests).
    int paintCount() const { return m_paints; }

Q_SIGNALS:
    void stateChanged(const ComputerZoomState& state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int, int) override {}

private:
    void setState(const ComputerZoomState& state, bool tell);
    bool sendKey(QKeyEvent* event);

    QPointer<ComputerStreamModel> m_stream;
    ComputerZoomState m_state;
    QSize m_lastViewport;
    bool m_humanInControl = false;
    int m_paints = 0;
};

} // namespace tolvane
