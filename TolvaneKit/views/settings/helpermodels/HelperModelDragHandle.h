#pragma once
// The "≡" handle at the leading edge of a helper row. A press and a vertical
// move of more than 2 points starts a drag; from then on every move reports
// the vertical translation since the press (positive downwards) and the
// release reports the end. Its accessible interface offers the actions
// "Move up" and "Move down", which report a step of -1 or +1 when the handle
// is enabled and the step is allowed (both are always offered). Disabled
// (dimmed to 0.35), it reports nothing. objectName "helper-model-drag-" +
// row key. Main thread.

#include <QtWidgets/QWidget>

namespace tolvane {

class HelperModelDragHandle final : public QWidget {
    Q_OBJECT
public:
    static constexpr int dragThreshold = 2;

    HelperModelDragHandle(const QString& rowKey, const QString& label, QWidget* parent = nullptr);

    const QString& rowKey() const { return m_rowKey; }
    void setAllowed(bool enabled, bool canMoveUp, bool canMoveDown);
    bool allowed() const { return m_enabled; }
    /// The step actions ("Move up" -1, "Move down" +1): false when not allowed.
    bool step(int direction);

    QSize sizeHint() const override { return {34, 32}; }

Q_SIGNALS:
    void dragChanged(double translation);
    void dragEnded();
    void stepMove(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_rowKey;
    bool m_enabled = false;
    bool m_canMoveUp = false;
    bool m_canMoveDown = false;
    bool m_pressed = false;
    bool m_dragging = false;
    double m_pressY = 0;
};

} // namespace tolvane
