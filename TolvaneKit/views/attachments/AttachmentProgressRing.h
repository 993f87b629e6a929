#pragma once
// A small circular ring laid over an attachment's thumbnail while it is sent:
// a determinate arc that starts at the top and grows clockwise (at least a
// 2 % sliver at 0, full at 1), a full ring in the danger colour when the
// upload failed, or a spinning 30 % arc when the progress is unknown
// (`WorkingLayers::spinningArc` on the shared frame beat). 22
// points of ring padded by 6 over a dark disc, 34 points in all. The spin is
// in phase with the wall clock and runs only while the conversation tab is
// active, the transcript shown, the surface visible and the animation gate
// active; the arc stays where it is otherwise. One accessible element:
// "Sending" / "Send failed", valued with the percent text or "Failed".

#include <QtWidgets/QWidget>

namespace tolvane {

class Clock;
class WorkingAnimationGate;

class AttachmentProgressRing final : public QWidget {
    Q_OBJECT
public:
    static constexpr int ringSide = 22;
    static constexpr int padding = 6;
    static constexpr int lineWidth = 3;
    static constexpr int spinPeriodMs = 900;

    /// `clock` (null: the system clock) gives the spin's phase; `gate` (may be null) pauses it.
    explicit AttachmentProgressRing(Clock* clock = nullptr, WorkingAnimationGate* gate = nullptr,
                                    QWidget* parent = nullptr);

    void set(double progress, bool indeterminate, bool failed);
    double progress() const { return m_progress; }
    bool isIndeterminate() const { return m_indeterminate; }
    bool isFailed() const { return m_failed; }
    /// The conversation tab is active, the transcript shown, the surface visible.
    void setSurfaceFlags(bool tabActive, bool chatShown, bool surfaceVisible);
    /// Whether the indeterminate arc is turning now.
    bool isSpinning() const;

    /// How much of the circle the arc covers (0 to 1).
    static double arcFraction(double progress, bool indeterminate, bool failed);

    QSize sizeHint() const override { return {ringSide + 2 * padding, ringSide + 2 * padding}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncSpin();

    Clock* m_clock;
    WorkingAnimationGate* m_gate;
    double m_progress = 0;
    bool m_indeterminate = false;
    bool m_failed = false;
    bool m_tabActive = true;
    bool m_chatShown = true;
    bool m_surfaceVisible = true;
};

} // namespace tolvane
