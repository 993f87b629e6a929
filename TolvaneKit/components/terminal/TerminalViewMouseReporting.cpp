// Mouse reporting: whether the program gets the pointer, a held-back click
// sent as press and release, and the wheel's steps sent to a program on the
// alternate screen (32 pixels per step).
#include "TolvaneKit/components/terminal/TerminalView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tolvane {

// Splits pointer input between the program and the view. Mouse events count as the program's only
// while the view allows it and the current frame has a mouse mode set, so the answer can change
// with each frame. consumeWheel returns false to leave the event to its caller, and keeps partial
// steps and the chosen route between events.
bool TerminalView::mouseReportingActive() const
{
    return m_allowMouseReporting && m_frame && m_frame->mouseMode != TerminalMouseMode::none;
}

void TerminalView::sendClick(const QMouseEvent* press, const QMouseEvent* release)
{
    (void)press;
    // The press position comes from the held-back click, so without one nothing is sent.
    if (!m_deferredDown) return;
    const QPoint down = cellAt(m_deferredDown->position);
    const QPoint up = cellAt(release->position());
    beginInput();
    m_emulator->mouseButton(down.y(), down.x(), 1, true, TerminalModifier::none);
    m_emulator->mouseButton(up.y(), up.x(), 1, false, TerminalModifier::none);
}

bool TerminalView::consumeWheel(QWheelEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (!mouseReportingActive() || shift) {
        m_wheelAccumulator.reset();
        m_activeRoute.reset();
        return false;
    }
    const TerminalWheelRoute route =
        TerminalWheelRouting::resolve(true, m_frame && m_frame->alternateScreen);
    // The two routes use different step heights, so a remainder from one must not count towards
    // the other.
    if (!m_activeRoute || *m_activeRoute != route || event->phase() == Qt::ScrollBegin) m_wheelAccumulator.reset();
    m_activeRoute = route;
    // Without pixel deltas, a wheel notch of 120 angle units counts as 100 pixels.
    const double delta = !event->pixelDelta().isNull() ? double(event->pixelDelta().y())
                                                        : double(event->angleDelta().y()) / 120.0 * 100.0;
    if (route == TerminalWheelRoute::application) {
        const qint64 steps = m_wheelAccumulator.consume(delta, applicationWheelRowHeight);
        // Steps are consumed even when read-only, so they don't pile up.
        if (steps != 0 && !m_readOnly) {
            const QPoint cell = cellAt(event->position());
            const int button = steps > 0 ? 4 : 5;
            // The cap bounds how many reports one event can send.
            for (qint64 i = 0; i < std::min<qint64>(std::abs(steps), 1000); ++i)
                m_emulator->mouseButton(cell.y(), cell.x(), button, true, TerminalModifier::none);
        }
    } else {
        const qint64 lines = m_wheelAccumulator.consume(delta, m_cell.height());
        if (lines > 0) scrollUp(static_cast<int>(std::min<qint64>(lines, 100000)));
        if (lines < 0) scrollDown(static_cast<int>(std::min<qint64>(-lines, 100000)));
    }
    if (event->phase() == Qt::ScrollEnd) {
        m_wheelAccumulator.reset();
        m_activeRoute.reset();
    }
    return true;
}

} // namespace tolvane
