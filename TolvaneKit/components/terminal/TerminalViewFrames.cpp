// Taking the emulator's frames: at most one take per frame interval, the
// rows of a new frame that changed (those drawn with the output that
// scrolled move within the backing image instead), and the scrollback offset
// kept in place while lines arrive.
#include "TolvaneKit/components/terminal/TerminalView.h"

#include "TolvaneKit/core/Clock.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace tolvane {

namespace {

QCoro::Task<void> takeLater(Clock* clock, qint64 ms, CancellationToken wait, std::weak_ptr<bool> alive,
                            std::function<void()> take)
{
    try {
        QCoro::Task<void> sleep = clock->sleepFor(ms, wait);
        co_await sleep;
    } catch (...) {
        co_return;
    }
    if (alive.lock()) take();
}

} // namespace

void TerminalView::requestFrame()
{
    if (isPainting()) {
        // The shown frame is still being drawn: the newest is taken after it.
        m_frameWanted = true;
        return;
    }
    const qint64 now = m_clock->uptimeMs();
    const qint64 elapsed = now - m_lastTakeMs;
    if (elapsed >= m_frameIntervalMs) {
        takeFrame();
        return;
    }
    if (m_takeScheduled) return;
    m_takeScheduled = true;
    takeLater(m_clock, m_frameIntervalMs - elapsed, m_takeWait, m_alive, [this] {
        m_takeScheduled = false;
        requestFrame();
    });
}

QRect TerminalView::rowRect(int row) const
{
    const int h = static_cast<int>(std::ceil(m_cell.height()));
    return QRect(0, row * h, width(), h);
}

void TerminalView::takeFrame()
{
    m_lastTakeMs = m_clock->uptimeMs();
    TerminalFramePtr frame = m_emulator->latestFrame();
    if (!frame || frame == m_frame) return;
    ++m_frameTakes;
    const TerminalFramePtr previous = m_frame;
    m_frame = frame;
    if (!previous || previous->rows != frame->rows || previous->columns != frame->columns) m_backingValid = false;
    // Keep scrolled-back content in place while new lines arrive.
    const int offsetBefore = m_scrollOffset;
    if (previous && m_scrollOffset > 0)
        m_scrollOffset = static_cast<int>(std::min<qint64>(
            m_scrollOffset + (frame->scrollbackEnd - previous->scrollbackEnd), frame->scrollbackLines));
    m_scrollOffset = std::min(m_scrollOffset, frame->scrollbackLines);
    ensureBacking();
    const std::size_t rowCount = static_cast<std::size_t>(frame->rows);
    bool wholeView = false;
    if (!m_backingValid) {
        // Nothing in the image belongs to this frame: every row is drawn, and
        // until then the image shows what it held.
        m_paintedLines.assign(rowCount, nullptr);
        m_backingValid = true;
        wholeView = true;
    } else if (m_paintedLines.size() != rowCount) {
        m_paintedLines.resize(rowCount);
    }
    std::vector<int> moved;
    m_lastMovedRows = wholeView ? 0 : moveScrolledRows(*frame, moved);
    std::vector<int> changed;
    for (int row = 0; row < frame->rows; ++row) {
        const std::size_t index = static_cast<std::size_t>(row);
        const bool cursorRow = row == m_paintedCursorRow || row == frame->cursorRow;
        if (m_paintedLines[index] != frame->lines[index] || cursorRow) changed.push_back(row);
    }
    m_paintedCursorRow = frame->cursorRow;
    m_lastRepaintedRows = static_cast<int>(changed.size());
    if (m_follow.awaitsFirstOutput() || m_follow.isSettling()) {
        const std::weak_ptr<bool> alive = m_alive;
        m_follow.receivedOutput([this, alive] {
            if (alive.lock()) scrollToBottom();
        });
    }
    if (m_scrollOffset > 0) {
        // Scrolled back: the rows shown come from the scrollback, which keeps
        // its lines, so only a view that reaches into the screen, one whose
        // offset was clamped, or a new size needs drawing again.
        const bool clamped = m_scrollOffset != offsetBefore + (previous ? frame->scrollbackEnd - previous->scrollbackEnd : 0);
        if (wholeView || clamped || m_scrollOffset < frame->rows) update();
    } else if (wholeView) {
        update();
    } else {
        for (const int row : moved) update(rowRect(row));
    }
    m_pendingRows = std::move(changed);
    m_nextPending = 0;
    m_framePaintNs = 0;
    m_frameSlices = 0;
    paintPendingRows();
}

int TerminalView::moveScrolledRows(const TerminalFrame& frame, std::vector<int>& movedRows)
{
    // Output that scrolled shows most of the painted lines again a few rows
    // higher (or lower): those rows move within the image instead of being
    // drawn again. One band per take: the first changed row whose line is
    // painted elsewhere, and the rows after it that moved the same distance.
    const int rows = frame.rows;
    if (rows < 2 || m_paintedLines.size() != static_cast<std::size_t>(rows)) return 0;
    const qreal ratio = m_backing.devicePixelRatio();
    const qreal rowPixelsExact = std::ceil(m_cell.height()) * ratio;
    const int rowPixels = static_cast<int>(std::lround(rowPixelsExact));
    if (std::abs(rowPixelsExact - rowPixels) > 1e-6 || rowPixels <= 0) return 0;
    const auto painted = [this](int row) -> const TerminalLinePtr& { return m_paintedLines[static_cast<std::size_t>(row)]; };
    const auto shown = [&frame](int row) -> const TerminalLinePtr& { return frame.lines[static_cast<std::size_t>(row)]; };
    // Where each painted line is in the image now.
    std::unordered_map<const TerminalLine*, int> paintedRow;
    paintedRow.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        if (painted(row)) paintedRow.emplace(painted(row).get(), row);
    int first = -1;
    int source = -1;
    for (int row = 0; row < rows && source < 0; ++row) {
        if (painted(row) == shown(row)) continue;
        const auto found = paintedRow.find(shown(row).get());
        if (found == paintedRow.end()) continue;
        first = row;
        source = found->second;
    }
    if (source < 0) return 0;
    int count = 0;
    while (first + count < rows && source + count < rows && painted(source + count) &&
           painted(source + count) == shown(first + count))
        ++count;
    if (count < 2) return 0; // one row is drawn as fast as it is moved
    const int imageRows = m_backing.height();
    const int from = source * rowPixels;
    const int to = first * rowPixels;
    const int pixelRows = std::min(count * rowPixels, imageRows - std::max(from, to));
    if (pixelRows <= 0) return 0;
    const qsizetype stride = m_backing.bytesPerLine();
    uchar* bits = m_backing.bits();
    std::memmove(bits + to * stride, bits + from * stride, static_cast<std::size_t>(pixelRows * stride));
    // The image's rows outside the destination keep what they held.
    std::vector<TerminalLinePtr> band(m_paintedLines.begin() + source, m_paintedLines.begin() + source + count);
    for (int i = 0; i < count; ++i) {
        m_paintedLines[static_cast<std::size_t>(first + i)] = std::move(band[static_cast<std::size_t>(i)]);
        movedRows.push_back(first + i);
    }
    return count;
}

} // namespace tolvane
