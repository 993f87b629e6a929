#pragma once
// The small grey dot beside the session list's header while the list
// refreshes in the background (a quiet refresh). It shows only when a refresh
// lasts longer than 0.3 s, measured on the injected clock, and goes away the
// moment the refresh ends; a change within the delay starts it again. While
// shown it pulses from full opacity down to 0.35 and back over 0.8 s each
// way, in phase with the wall clock so every pulse of the app beats together;
// with Reduce Motion it is a still dot at 0.35, and while animations are off
// (application inactive, surface hidden) a still dot at full opacity. It
// always takes its 6 by 6 points and never takes clicks.
//
// `QuietRefreshDotLook` is the painter (the list header uses it);
// `QuietRefreshDot` the widget, which takes the shared working beat only
// while it pulses.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/platform/ColorScheme.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;
class QRectF;

namespace tolvane {

class Clock;

namespace QuietRefreshDotLook {
inline constexpr int size = 6;
inline constexpr qint64 appearDelayMs = 300;
inline constexpr qint64 pulseHalfMs = 800;
inline constexpr double lowOpacity = 0.35;
/// RGB 107,106,100 in light, 155,154,148 in dark.
QColor color(ColorScheme scheme);
/// The pulse's opacity at a wall-clock time: 1 at each multiple of 1.6 s,
/// 0.35 half-way, eased in and out.
double pulseOpacity(qint64 wallMs);
/// The opacity drawn: 0.35 with Reduce Motion, 1 while animations are off,
/// else the pulse.
double opacity(bool reduceMotion, bool animationActive, qint64 wallMs);
void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, double opacity);
} // namespace QuietRefreshDotLook

class QuietRefreshDot : public QWidget {
    Q_OBJECT
public:
    /// Ticks and waits on `clock`; Reduce Motion is given by the host.
    explicit QuietRefreshDot(Clock& clock, bool reduceMotion = false, QWidget* parent = nullptr);

    /// The host's flag: a quiet refresh runs.
    void setRefreshing(bool refreshing);
    bool refreshing() const { return m_refreshing; }
    void setReduceMotion(bool reduceMotion);
    /// Whether working animations may run (the animation gate and the
    /// hosting surface's visibility together).
    void setAnimationActive(bool active);
    /// The dot is on screen.
    bool isShown() const { return m_shown; }
    /// The opacity it draws now.
    double currentOpacity() const;
    bool isPulsing() const;

    QSize sizeHint() const override { return {QuietRefreshDotLook::size, QuietRefreshDotLook::size}; }

Q_SIGNALS:
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setShown(bool shown);
    void updateTicking();

    Clock& m_clock;
    bool m_refreshing = false;
    bool m_reduceMotion = false;
    bool m_animationActive = true;
    bool m_shown = false;
    CancellationToken m_wait;
};

} // namespace tolvane
