// The scrollback as the view shows it: which line is in the top row, the
// line of any number (screen or scrollback), scrolling by lines, and the
// wheel's scrolling when the program does not take it.
#include "TolvaneKit/components/terminal/TerminalView.h"

#include <QtGui/QWheelEvent>

#include <algorithm>

namespace tolvane {

qint64 TerminalView::firstVisibleLine() const
{
    return (m_frame ? m_frame->scrollbackEnd : 0) - m_scrollOffset;
}

TerminalLinePtr TerminalView::lineAt(qint64 number) const
{
    if (!m_frame) return nullptr;
    const qint64 row = number - m_frame->scrollbackEnd;
    if (row >= 0) return row < m_frame->rows ? m_frame->lines[static_cast<std::size_t>(row)] : nullptr;
    return m_emulator->scrollback()->lineAt(number);
}

void TerminalView::scrollUp(int lines)
{
    if (!m_frame || lines <= 0) return;
    m_scrollOffset = std::min(m_scrollOffset + lines, m_frame->scrollbackLines);
    update();
}

void TerminalView::scrollDown(int lines)
{
    if (lines <= 0) return;
    m_scrollOffset = std::max(m_scrollOffset - lines, 0);
    update();
}

void TerminalView::scrollToBottom()
{
    if (m_scrollOffset == 0) return;
    m_scrollOffset = 0;
    update();
}

void TerminalView::wheelEvent(QWheelEvent* event)
{
    m_follow.cancel();
    Q_EMIT readerInteracted();
    event->accept();
    if (consumeWheel(event)) return;
    // Base scrolling: the scrollback, one row per cell height of motion.
    const double delta = !event->pixelDelta().isNull() ? double(event->pixelDelta().y())
                                                        : double(event->angleDelta().y()) / 120.0 * 100.0;
    if (event->phase() == Qt::ScrollBegin) m_baseAccumulator.reset();
    const qint64 lines = m_baseAccumulator.consume(delta, m_cell.height());
    if (lines > 0) scrollUp(static_cast<int>(std::min<qint64>(lines, 100000)));
    if (lines < 0) scrollDown(static_cast<int>(std::min<qint64>(-lines, 100000)));
}

} // namespace tolvane
