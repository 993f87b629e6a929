#pragma once
// A 3-point bar for a restart's percent: a capsule track in the secondary
// colour at 25 % and an amber fill as wide as the percent (clamped to 0…100).

#include <QtWidgets/QWidget>

namespace tolvane {

class RestartProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 3;

    explicit RestartProgressBar(QWidget* parent = nullptr);

    void setPercent(int percent);
    int percent() const { return m_percent; }
    /// The fill's width for a track width (the percent clamped to 0…100).
    static double fillWidth(double trackWidth, int percent);
    /// Paints the bar into `rect`.
    static void paint(QPainter& painter, const QRectF& rect, int percent, const QColor& secondary);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_percent = 0;
};

} // namespace tolvane
