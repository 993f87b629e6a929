#pragma once
// A short echo of a click that went straight to the remote computer: an
// accent ring, 28 points across, centred on the click, that grows from 0.5 to
// 1.4 times its size while it fades from 0.85 to nothing, ease-out, in 0.35 s
// on the injected clock, then stays invisible until the next click restarts
// it. Clicks pass through it; screen readers do not see it.

#include <QtCore/QPointF>
#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class Clock;

class ComputerTapRing : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 durationMs = 350;
    static constexpr double side = 28;

    explicit ComputerTapRing(Clock* clock = nullptr, QWidget* parent = nullptr);

    /// Starts the ring afresh at `location` (in the parent's coordinates).
    void start(const QPointF& location);
    std::optional<QPointF> location() const { return m_location; }
    double ringScale() const { return m_scale; }
    double ringOpacity() const { return m_opacity; }
    /// Rings started so far.
    int starts() const { return m_starts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setProgress(double t);

    Clock* m_clock;
    std::optional<QPointF> m_location;
    double m_scale = 0.5;
    double m_opacity = 0.85;
    int m_starts = 0;
};

} // namespace tolvane
