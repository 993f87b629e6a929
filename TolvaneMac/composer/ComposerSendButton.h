#pragma once
// The round send button at the end of the composer: 40 × 40, an arrow (a
// spinner while `busy`), accent colours while `ready`. Disabled exactly when
// not ready; a press inside the circle emits `clicked` (busy or not).

#include <QtWidgets/QAbstractButton>

namespace tolvane {

class ComposerSendButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ComposerSendButton(QWidget* parent = nullptr);

    void setState(bool ready, bool busy);
    bool ready() const { return isEnabled(); }
    bool busy() const { return m_busy; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool m_busy = false;
    int m_spinTimer = 0;
    int m_spinStep = 0;
};

} // namespace tolvane
