// Painting: the rows of the shown frame drawn into the backing image a slice
// of work at a time (plain ASCII as glyph runs on the cell grid), the pace of
// the next take after a costly frame, and the paint event, which shows the
// image (or, scrolled back, the scrollback's lines), the selection and the
// cursor.
#include "TolvaneKit/components/terminal/TerminalView.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QGlyphRun>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace tolvane {

namespace {

/// Processor time used by the calling thread.
qint64 terminalViewThreadCpuNs()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

void TerminalView::ensureBacking()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    // An opaque background makes an opaque image, kept in the format of an
    // opaque window's surface, so showing it is a plain copy of its rows
    // rather than a conversion of every pixel.
    const QImage::Format format =
        m_background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (m_backing.size() != pixels || m_backing.devicePixelRatio() != ratio || m_backing.format() != format) {
        m_backing = QImage(pixels, format);
        m_backing.setDevicePixelRatio(ratio);
        m_backing.fill(m_background);
        m_backingValid = false;
    }
}

void TerminalView::paintPendingRows()
{
    if (!m_frame || !isPainting()) return;
    QElapsedTimer slice;
    slice.start();
    const qint64 cpuBefore = terminalViewThreadCpuNs();
    {
        QPainter painter(&m_backing);
        painter.setFont(m_font);
        while (isPainting()) {
            const int row = m_pendingRows[m_nextPending++];
            const std::size_t index = static_cast<std::size_t>(row);
            if (index >= m_frame->lines.size() || index >= m_paintedLines.size()) continue;
            paintLine(painter, m_frame->lines[index].get(), static_cast<int>(row * m_cell.height()));
            m_paintedLines[index] = m_frame->lines[index];
            ++m_rowsPainted;
            if (m_scrollOffset == 0) update(rowRect(row));
            if (slice.nsecsElapsed() >= m_paintSliceNs) break;
        }
    }
    // The spacing of takes follows the work itself, not the time other
    // programs held the processor meanwhile.
    m_framePaintNs += terminalViewThreadCpuNs() - cpuBefore;
    ++m_frameSlices;
    if (isPainting()) {
        // Let the event loop breathe; the rest follows in the next turn. A
        // timer, not a posted call: chained posted calls keep the event
        // loop from firing other timers until they stop.
        m_paintTimer->start();
        return;
    }
    m_pendingRows.clear();
    m_nextPending = 0;
    m_frameIntervalMs = m_frameSlices > 1 ? std::clamp(paintDutyFactor * m_framePaintNs / 1'000'000, frameIntervalMs,
                                                       slowFrameIntervalMs)
                                          : frameIntervalMs;
    if (m_frameWanted) {
        m_frameWanted = false;
        requestFrame();
    }
}

void TerminalView::paintLine(QPainter& painter, const TerminalLine* line, int y)
{
    const int h = static_cast<int>(std::ceil(m_cell.height()));
    if (m_background.alpha() == 255) {
        painter.fillRect(QRectF(0, y, width() + 1, h), m_background);
    } else {
        // A translucent background replaces what the row held; blended over
        // it, every repaint of the row would make it more opaque.
        const QPainter::CompositionMode mode = painter.compositionMode();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRectF(0, y, width() + 1, h), m_background);
        painter.setCompositionMode(mode);
    }
    if (!line) return;
    const int used = static_cast<int>(line->cells.size());
    // Wide characters and cells of several code points are drawn cell by
    // cell, each at its own column.
    bool hasWide = !line->clusters.empty();
    for (const char32_t c : line->cells)
        if (hasWide || c == TerminalLine::wideContinuation) {
            hasWide = true;
            break;
        }
    int column = 0;
    while (column < used) {
        const TerminalRun style = line->styleAt(column);
        int end = std::min<int>(used, style.start + style.length);
        if (end <= column) end = column + 1;
        // Up to the next run when `column` lies in a gap between runs.
        if (column < style.start || column >= style.start + style.length) {
            end = used;
            for (const TerminalRun& run : line->runs)
                if (run.start > column) {
                    end = std::min<int>(end, run.start);
                    break;
                }
        }
        QColor fg = resolve(style.foreground, true);
        QColor bg = resolve(style.background, false);
        if (style.style & TerminalStyle::reverse) std::swap(fg, bg);
        const QRectF rect(column * m_cell.width(), y, (end - column) * m_cell.width(), h);
        if (bg != m_background) painter.fillRect(rect, bg);
        painter.setPen(fg);
        Face& face = m_faces[((style.style & TerminalStyle::bold) ? 1 : 0) |
                                   ((style.style & TerminalStyle::italic) ? 2 : 0)];
        bool plainAscii = face.usable && !hasWide;
        for (int c = column; plainAscii && c < end; ++c) {
            const char32_t ch = line->cells[static_cast<std::size_t>(c)];
            plainAscii = ch == 0 || (ch >= 32 && ch < 127);
        }
        if (!plainAscii) painter.setFont(face.font);
        if (plainAscii) {
            // The glyphs go to the painter from buffers kept between runs,
            // through one glyph run per face: a run of cells allocates nothing.
            m_glyphScratch.clear();
            m_positionScratch.clear();
            for (int c = column; c < end; ++c) {
                const char32_t ch = line->cells[static_cast<std::size_t>(c)];
                if (ch == 0 || ch == U' ') continue;
                m_glyphScratch.push_back(face.ascii[ch - 32]);
                m_positionScratch.push_back(QPointF(c * m_cell.width(), 0));
            }
            if (!m_glyphScratch.empty()) {
                face.run.setRawData(m_glyphScratch.data(), m_positionScratch.data(),
                                    static_cast<int>(m_glyphScratch.size()));
                painter.drawGlyphRun(QPointF(0, y + m_ascent), face.run);
            }
        } else if (hasWide) {
            for (int c = column; c < end; ++c) {
                const QString text = line->text(c, c + 1);
                if (!text.trimmed().isEmpty())
                    painter.drawText(QPointF(c * m_cell.width(), y + m_ascent), text);
            }
        } else {
            const QString text = line->text(column, end);
            if (!text.trimmed().isEmpty()) painter.drawText(QPointF(column * m_cell.width(), y + m_ascent), text);
        }
        if (style.style & (TerminalStyle::underline | TerminalStyle::strike)) {
            const qreal x0 = column * m_cell.width();
            const qreal x1 = end * m_cell.width();
            if (style.style & TerminalStyle::underline)
                painter.drawLine(QPointF(x0, y + m_ascent + 1.5), QPointF(x1, y + m_ascent + 1.5));
            if (style.style & TerminalStyle::strike)
                painter.drawLine(QPointF(x0, y + m_ascent * 0.65), QPointF(x1, y + m_ascent * 0.65));
        }
        column = end;
    }
    // Links: a dotted line under their cells in the text's colour.
    for (const TerminalLink& link : line->links) {
        const TerminalRun style = line->styleAt(link.start);
        QPen pen(resolve(style.foreground, !(style.style & TerminalStyle::reverse)));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        const qreal underline = y + m_ascent + 2.5;
        painter.drawLine(QPointF(link.start * m_cell.width(), underline),
                         QPointF((link.start + link.length) * m_cell.width(), underline));
    }
}

void TerminalView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!m_frame) {
        painter.fillRect(rect(), m_background);
        return;
    }
    const int h = static_cast<int>(std::ceil(m_cell.height()));
    const qint64 first = firstVisibleLine();
    if (m_scrollOffset == 0 && m_backingValid) {
        // The image is opaque (every row fills its background): it is copied
        // onto the window rather than blended, which is most of a frame's
        // cost in this event when output streams in.
        if (m_background.alpha() == 255) painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(event->rect(), m_backing,
                          QRectF(QPointF(event->rect().topLeft()) * m_backing.devicePixelRatio(),
                                 QSizeF(event->rect().size()) * m_backing.devicePixelRatio()));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.setFont(m_font);
        for (int row = 0; row < m_frame->rows; ++row) {
            const TerminalLinePtr line = lineAt(first + row);
            paintLine(painter, line.get(), row * h);
        }
    }
    const int bottom = m_frame->rows * h;
    if (bottom < height()) painter.fillRect(QRect(0, bottom, width(), height() - bottom), m_background);
    // Selection.
    if (m_selection.isActive() && !m_selection.isEmpty()) {
        const TerminalCell from = m_selection.start();
        const TerminalCell to = m_selection.end();
        const QColor highlight(120, 160, 255, 90);
        for (int row = 0; row < m_frame->rows; ++row) {
            const qint64 number = first + row;
            if (number < from.line || number > to.line) continue;
            const int startColumn = number == from.line ? from.column : 0;
            const int endColumn = number == to.line ? to.column : m_frame->columns;
            if (endColumn <= startColumn) continue;
            painter.fillRect(QRectF(startColumn * m_cell.width(), row * h, (endColumn - startColumn) * m_cell.width(), h),
                             highlight);
        }
    }
    // Cursor.
    if (m_scrollOffset == 0 && m_frame->cursorVisible) {
        const QRectF cursor(m_frame->cursorColumn * m_cell.width(), m_frame->cursorRow * h, m_cell.width(), h);
        QColor color = m_foreground;
        color.setAlpha(hasFocus() ? 160 : 90);
        if (hasFocus())
            painter.fillRect(cursor, color);
        else {
            painter.setPen(color);
            painter.drawRect(cursor.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
}

} // namespace tolvane
