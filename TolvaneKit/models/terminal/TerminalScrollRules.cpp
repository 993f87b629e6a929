// Scrolling, wheel, touch and dismiss-drag rules of terminal views.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/terminal/TerminalDismissDragRule.h"
#include "TolvaneKit/models/terminal/TerminalKeyboardScrollHold.h"
#include "TolvaneKit/models/terminal/TerminalScrollAccumulator.h"
#include "TolvaneKit/models/terminal/TerminalScrollMomentum.h"
#include "TolvaneKit/models/terminal/TerminalTouchRule.h"
#include "TolvaneKit/models/terminal/TerminalWheelRoute.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

// Truncates toward zero, so both directions behave alike: with rows of 10, a delta of 25 gives 2
// rows and keeps 5, and -25 gives -2 and keeps -5. A further 5 after the first case completes a
// row. Unusable input returns 0 and leaves the remainder alone.
qint64 TerminalScrollAccumulator::consume(double deltaY, double rowHeight)
{
    if (!std::isfinite(deltaY) || !std::isfinite(rowHeight) || rowHeight <= 0) return 0;
    // Heights below one point count as one, which limits how many rows a small delta can yield.
    const double h = std::max(rowHeight, 1.0);
    const double total = deltaY + remainder;
    // Out-of-range row counts (absurd deltas) give no rows and keep nothing.
    const auto rows = json::toInt64(std::trunc(total / h));
    if (!rows) {
        remainder = 0;
        return 0;
    }
    remainder = total - h * double(*rows);
    return *rows;
}

TerminalScrollMomentum::TerminalScrollMomentum(double velocityY)
    : velocity(std::clamp(0.35 * velocityY, -500.0, 500.0))
{
    // Clamping passes NaN through, as its comparisons are all false; infinities have already
    // become ±500.
    if (std::isnan(velocity)) velocity = 0;
}

// Returns the distance for this step, then slows down. A velocity of 30 yields 30 times the
// interval and drops to 21.6, so the next call returns 0. A bad interval ends the flick as well.
double TerminalScrollMomentum::nextDelta(double interval)
{
    if (std::isfinite(velocity) && std::abs(velocity) >= 24 && std::isfinite(interval) && interval > 0) {
        const double delta = interval * velocity;
        velocity *= 0.72;
        return delta;
    }
    velocity = 0;
    return 0;
}

void TerminalKeyboardScrollHold::begin(double offset, double maxOffset, double rowHeight)
{
    // A repeated begin is ignored, so the offset from before the first one survives.
    if (m_isHolding) return;
    m_isHolding = true;
    m_readerMoved = false;
    m_savedOffset = offset;
    // Within one row of the end counts as the bottom: with a maximum of 1000 and rows of 20, that
    // is from 980 on.
    m_wasAtBottom = offset >= maxOffset - std::max(rowHeight, 1.0);
}

void TerminalKeyboardScrollHold::readerScrolled()
{
    if (m_isHolding) m_readerMoved = true;
}

void TerminalKeyboardScrollHold::followLatest()
{
    if (m_isHolding) m_wasAtBottom = true;
}

// Null means leave the view where it is. Otherwise the new bottom or the saved offset is returned,
// limited to the new range: 400 saved with a maximum of 300 gives 300. The reader's own scrolling
// outranks followLatest.
std::optional<double> TerminalKeyboardScrollHold::end(double maxOffset)
{
    if (!m_isHolding) return std::nullopt;
    m_isHolding = false;
    if (m_readerMoved) return std::nullopt;
    const double bottom = std::max(maxOffset, 0.0);
    if (m_wasAtBottom) return bottom;
    return std::min(std::max(m_savedOffset, 0.0), bottom);
}

TerminalWheelRoute TerminalWheelRouting::resolve(bool mouseTracking, bool alternateScreen)
{
    if (!mouseTracking) return TerminalWheelRoute::emulator;
    return alternateScreen ? TerminalWheelRoute::application : TerminalWheelRoute::localHistory;
}

TerminalTouchIntent TerminalTouchRule::classify(double movement, double elapsed, bool ended)
{
    if (!std::isfinite(movement) || movement < 0 || !std::isfinite(elapsed) || elapsed < 0)
        return TerminalTouchIntent::pending;
    if (movement > movementLimit) return TerminalTouchIntent::scroll;
    // Movement exactly at the limit stays undecided, even when the touch has ended.
    if (movement == movementLimit) return TerminalTouchIntent::pending;
    if (elapsed >= selectionDelay) return TerminalTouchIntent::selectText;
    return ended ? TerminalTouchIntent::tap : TerminalTouchIntent::pending;
}

bool TerminalDismissDragRule::claimsDismiss(bool keyboardUpAtStart, double startY, double viewHeight)
{
    return keyboardUpAtStart && startY >= 0.5 * viewHeight;
}

bool TerminalDismissDragRule::scrollsTmux(bool claimsDismiss, double translationY)
{
    return !(claimsDismiss && translationY > 0);
}

} // namespace tolvane
