#include "TolvaneKit/components/terminal/TerminalView.h"

#include "TolvaneKit/components/terminal/TerminalAccessible.h"
#include "TolvaneKit/components/terminal/TerminalEditMenu.h"
#include "TolvaneKit/core/Clock.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <ctime>

namespace tolvane {

// rgb(0.1, 0.1, 0.12) in 8-bit components.
const QColor TerminalView::defaultBackground = QColor(26, 26, 31);

namespace {

// The usual xterm table for colours 0 to 15.
constexpr std::array<QRgb, 16> xtermColors = {
    0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
    0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff,
};

QCoro::Task<void> takeLater(Clock* clock, qint64 ms, std::weak_ptr<bool> alive, std::function<void()> take)
{
    try {
        QCoro::Task<void> sleep = clock->sleepFor(ms);
        co_await sleep;
    } catch (...) {
        co_return;
    }
    if (alive.lock()) take();
}

/// Processor time used by the calling thread.
qint64 terminalViewThreadCpuNs()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

TerminalView::TerminalView(TerminalEmulator* emulator, Clock* clock, QWidget* parent)
    : QWidget(parent), m_emulator(emulator), m_clock(clock ? clock : Clock::system()), m_background(defaultBackground),
      m_follow(m_clock)
{
    for (std::size_t i = 0; i < xtermColors.size(); ++i) m_palette[i] = QColor::fromRgb(xtermColors[i]);
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_font.setStyleHint(QFont::Monospace);
    m_font.setPointSizeF(std::max(m_font.pointSizeF(), 11.0));
    m_boldFont = m_font;
    m_boldFont.setBold(true);
    const QFontMetricsF metrics(m_font);
    m_cell = QSizeF(std::max(1.0, metrics.horizontalAdvance(QLatin1Char('M'))), std::max(1.0, std::ceil(metrics.height())));
    m_ascent = metrics.ascent();
    QString ascii;
    for (char16_t c = 32; c < 127; ++c) ascii.append(QChar(c));
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        Face& face = m_faces[i];
        face.font = m_font;
        face.font.setBold(i & 1);
        face.font.setItalic(i & 2);
        face.raw = QRawFont::fromFont(face.font);
        if (!face.raw.isValid()) continue;
        const QList<quint32> glyphs = face.raw.glyphIndexesForString(ascii);
        if (glyphs.size() != qsizetype(face.ascii.size())) continue;
        std::copy(glyphs.begin(), glyphs.end(), face.ascii.begin());
        face.usable = true;
    }
    TerminalAccessibility::attach(this); // screen readers read the shown screen
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(false);
    setCursor(Qt::IBeamCursor);
    m_paintTimer = new QTimer(this);
    m_paintTimer->setSingleShot(true);
    m_paintTimer->setInterval(0);
    connect(m_paintTimer, &QTimer::timeout, this, &TerminalView::paintPendingRows);
    m_frame = m_emulator->latestFrame();
    connect(m_emulator, &TerminalEmulator::frameAvailable, this, &TerminalView::requestFrame);
    connect(m_emulator, &TerminalEmulator::bell, this, [] { QApplication::beep(); });
}

TerminalView::~TerminalView()
{
    *m_alive = false;
}

void TerminalView::setColors(const QColor& background, const QColor& foreground)
{
    m_background = background;
    m_foreground = foreground;
    m_backingValid = false;
    update();
}

void TerminalView::setAnsiPalette(const std::array<QColor, 16>& colors)
{
    m_palette = colors;
    m_backingValid = false;
    update();
}

QColor TerminalView::resolve(const TerminalColor& color, bool foreground) const
{
    switch (color.kind) {
    case TerminalColor::Kind::defaultColor:
        return foreground ? m_foreground : m_background;
    case TerminalColor::Kind::rgb:
        return QColor::fromRgb(QRgb(color.value));
    case TerminalColor::Kind::indexed:
        break;
    }
    const int index = static_cast<int>(color.value & 0xFF);
    if (index < 16) return m_palette[static_cast<std::size_t>(index)];
    if (index < 232) {
        const int cube = index - 16;
        const auto level = [](int v) { return v == 0 ? 0 : 55 + v * 40; };
        return QColor(level(cube / 36), level((cube / 6) % 6), level(cube % 6));
    }
    const int grey = 8 + (index - 232) * 10;
    return QColor(grey, grey, grey);
}

void TerminalView::setSelectionHintVisible(bool visible)
{
    if (visible && !m_hint) {
        m_hint = new QLabel(TerminalEditMenu::selectionHint(), this);
        m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_hint->setStyleSheet(QStringLiteral("QLabel { color: rgba(255,255,255,150); background: rgba(40,40,48,200);"
                                             " border-radius: 9px; padding: 4px 7px; font-size: 11px; }"));
        m_hint->adjustSize();
    }
    if (m_hint) {
        m_hint->setVisible(visible);
        m_hint->move(width() - m_hint->width() - 8, height() - m_hint->height() - 8);
    }
}

int TerminalView::rows() const
{
    return m_frame ? m_frame->rows : 0;
}

int TerminalView::columns() const
{
    return m_frame ? m_frame->columns : 0;
}

QPoint TerminalView::cellAt(QPointF point) const
{
    const int cols = std::max(columns(), 1);
    const int rowCount = std::max(rows(), 1);
    const int column = std::clamp(static_cast<int>(point.x() / m_cell.width()), 0, cols - 1);
    const int row = std::clamp(static_cast<int>(point.y() / m_cell.height()), 0, rowCount - 1);
    return QPoint(column, row);
}

qint64 TerminalView::firstVisibleLine() const
{
    return (m_frame ? m_frame->scrollbackEnd : 0) - m_scrollOffset;
}

TerminalCell TerminalView::cellNumberAt(QPointF point) const
{
    const QPoint cell = cellAt(point);
    return TerminalCell{firstVisibleLine() + cell.y(), cell.x()};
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

QString TerminalView::selectedText() const
{
    return m_selection.text([this](qint64 number) { return lineAt(number); });
}

void TerminalView::selectAll()
{
    if (!m_frame) return;
    const qint64 first = m_frame->scrollbackEnd - m_frame->scrollbackLines;
    // Down to the last row with content, or the cursor's row when lower.
    int lastRow = m_frame->cursorRow;
    for (int row = m_frame->rows - 1; row > lastRow; --row)
        if (!m_frame->lines[static_cast<std::size_t>(row)]->cells.empty()) {
            lastRow = row;
            break;
        }
    m_selection.selectAll(first, m_frame->scrollbackEnd + lastRow, m_frame->columns);
    update();
}

void TerminalView::clearSelection()
{
    m_selection.clear();
    update();
}

bool TerminalView::mouseReportingActive() const
{
    return m_allowMouseReporting && m_frame && m_frame->mouseMode != TerminalMouseMode::none;
}

void TerminalView::beginInput()
{
    if (onDirectInput) onDirectInput();
    scrollToBottom();
}

void TerminalView::pasteText(const QString& text)
{
    if (m_readOnly || text.isEmpty()) return;
    beginInput();
    m_emulator->paste(text);
}

void TerminalView::pasteFromClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return;
    if (TerminalEditMenu::hasAttachments(*data) && onAttachmentPaste) {
        onAttachmentPaste(*data);
        return;
    }
    if (data->hasText()) pasteText(data->text());
}

QMenu* TerminalView::makeEditMenu(QWidget* parent)
{
    return TerminalEditMenu::make(this, parent);
}

// ---- Frames -------------------------------------------------------------------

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
    takeLater(m_clock, m_frameIntervalMs - elapsed, m_alive, [this] {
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

void TerminalView::ensureBacking()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_backing.size() != pixels || m_backing.devicePixelRatio() != ratio) {
        m_backing = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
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
    painter.fillRect(QRectF(0, y, width() + 1, h), m_background);
    if (!line) return;
    const int used = static_cast<int>(line->cells.size());
    bool hasWide = false;
    for (const char32_t c : line->cells)
        if (c == TerminalLine::wideContinuation) {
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
        const Face& face = m_faces[((style.style & TerminalStyle::bold) ? 1 : 0) |
                                   ((style.style & TerminalStyle::italic) ? 2 : 0)];
        bool plainAscii = face.usable && !hasWide;
        for (int c = column; plainAscii && c < end; ++c) {
            const char32_t ch = line->cells[static_cast<std::size_t>(c)];
            plainAscii = ch == 0 || (ch >= 32 && ch < 127);
        }
        if (!plainAscii) painter.setFont(face.font);
        if (plainAscii) {
            QList<quint32> glyphs;
            QList<QPointF> positions;
            glyphs.reserve(end - column);
            positions.reserve(end - column);
            for (int c = column; c < end; ++c) {
                const char32_t ch = line->cells[static_cast<std::size_t>(c)];
                if (ch == 0 || ch == U' ') continue;
                glyphs.append(face.ascii[ch - 32]);
                positions.append(QPointF(c * m_cell.width(), 0));
            }
            if (!glyphs.isEmpty()) {
                QGlyphRun run;
                run.setRawFont(face.raw);
                run.setGlyphIndexes(glyphs);
                run.setPositions(positions);
                painter.drawGlyphRun(QPointF(0, y + m_ascent), run);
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
        painter.drawImage(event->rect(), m_backing,
                          QRectF(QPointF(event->rect().topLeft()) * m_backing.devicePixelRatio(),
                                 QSizeF(event->rect().size()) * m_backing.devicePixelRatio()));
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

void TerminalView::setFixedTerminalSize(int rows, int columns)
{
    m_fixedTerminalSize = QSize(std::clamp(columns, 1, TerminalScreen::maximumSize),
                                std::clamp(rows, 1, TerminalScreen::maximumSize));
    m_emulator->resize(m_fixedTerminalSize->height(), m_fixedTerminalSize->width());
    Q_EMIT terminalResized(m_fixedTerminalSize->height(), m_fixedTerminalSize->width());
}

void TerminalView::updateGeometryInCells()
{
    if (m_fixedTerminalSize) return;
    const int newColumns = std::max(1, static_cast<int>(width() / m_cell.width()));
    const int newRows = std::max(1, static_cast<int>(height() / m_cell.height()));
    if (m_frame && newColumns == m_frame->columns && newRows == m_frame->rows) return;
    m_emulator->resize(newRows, newColumns);
    Q_EMIT terminalResized(std::clamp(newRows, 1, TerminalScreen::maximumSize),
                           std::clamp(newColumns, 1, TerminalScreen::maximumSize));
}

void TerminalView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_backingValid = false;
    ensureBacking();
    updateGeometryInCells();
    if (m_hint) m_hint->move(width() - m_hint->width() - 8, height() - m_hint->height() - 8);
    update();
}

void TerminalView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const std::weak_ptr<bool> alive = m_alive;
    m_follow.open([this, alive] {
        if (alive.lock()) scrollToBottom();
    });
    setFocus(Qt::OtherFocusReason);
}

void TerminalView::hideEvent(QHideEvent* event)
{
    m_follow.cancel();
    QWidget::hideEvent(event);
}

// ---- Keys -----------------------------------------------------------------------

bool TerminalView::focusNextPrevChild(bool)
{
    return false; // Tab belongs to the program
}

bool TerminalView::event(QEvent* event)
{
    // Ctrl+Shift shortcuts of the window must not take the edit keys away.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (TerminalEditMenu::isEditKey(key) || !key->text().isEmpty() || key->modifiers() & Qt::ControlModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TerminalView::keyPressEvent(QKeyEvent* event)
{
    const auto report = [this](const QString& message) {
        if (onClipboardError) onClipboardError(message);
    };
    if (TerminalEditMenu::handleKeyEquivalent(event, this, report)) {
        event->accept();
        return;
    }
    if (TerminalEditMenu::isEditKey(event)) {
        // Ctrl+Shift+C with nothing selected: not ours, and not the program's.
        event->ignore();
        return;
    }
    if (m_readOnly) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    int modifiers = TerminalModifier::none;
    if (mods & Qt::ShiftModifier) modifiers |= TerminalModifier::shift;
    if (mods & Qt::AltModifier) modifiers |= TerminalModifier::alt;
    if (mods & Qt::ControlModifier) modifiers |= TerminalModifier::control;

    if ((mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier) &&
        (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        const int page = std::max(rows() - 1, 1);
        if (event->key() == Qt::Key_PageUp)
            scrollUp(page);
        else
            scrollDown(page);
        event->accept();
        return;
    }

    std::optional<TerminalKey> key;
    int function = 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = TerminalKey::enter; break;
    case Qt::Key_Tab: key = TerminalKey::tab; break;
    case Qt::Key_Backtab:
        key = TerminalKey::tab;
        modifiers |= TerminalModifier::shift;
        break;
    case Qt::Key_Backspace: key = TerminalKey::backspace; break;
    case Qt::Key_Escape: key = TerminalKey::escape; break;
    case Qt::Key_Up: key = TerminalKey::up; break;
    case Qt::Key_Down: key = TerminalKey::down; break;
    case Qt::Key_Left: key = TerminalKey::left; break;
    case Qt::Key_Right: key = TerminalKey::right; break;
    case Qt::Key_Insert: key = TerminalKey::insert; break;
    case Qt::Key_Delete: key = TerminalKey::deleteKey; break;
    case Qt::Key_Home: key = TerminalKey::home; break;
    case Qt::Key_End: key = TerminalKey::end; break;
    case Qt::Key_PageUp: key = TerminalKey::pageUp; break;
    case Qt::Key_PageDown: key = TerminalKey::pageDown; break;
    default:
        if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12) {
            key = TerminalKey::function;
            function = event->key() - Qt::Key_F1 + 1;
        }
        break;
    }
    if (key) {
        beginInput();
        m_emulator->typeKey(*key, modifiers, function);
        event->accept();
        return;
    }
    // Control with a letter or one of @[\]^_ : the control character itself.
    if ((mods & Qt::ControlModifier) && event->key() >= Qt::Key_At && event->key() <= Qt::Key_Underscore) {
        const char32_t base = event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z
                                  ? char32_t(U'a' + (event->key() - Qt::Key_A))
                                  : char32_t(event->key());
        beginInput();
        m_emulator->typeCharacter(base, modifiers & ~TerminalModifier::shift);
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        beginInput();
        for (const char32_t c : text.toUcs4()) {
            if (c < 0x20 || c == 0x7F) {
                // Already a control character (Qt gives "\x03" for Ctrl+C on some layouts).
                m_emulator->typeCharacter(c == 0x7F ? c : char32_t(U'a' + c - 1), TerminalModifier::control);
            } else {
                m_emulator->typeCharacter(c, modifiers & TerminalModifier::alt);
            }
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Pointer ---------------------------------------------------------------------

int TerminalView::clickCountFor(const QMouseEvent* event)
{
    const QPoint cell = cellAt(event->position());
    const quint64 time = event->timestamp();
    const quint64 interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    if (m_clickCount > 0 && time >= m_lastClickTime && time - m_lastClickTime <= interval && cell == m_lastClickCell)
        m_clickCount = m_clickCount >= 3 ? 1 : m_clickCount + 1;
    else
        m_clickCount = 1;
    m_lastClickTime = time;
    m_lastClickCell = cell;
    return m_clickCount;
}

void TerminalView::mousePressEvent(QMouseEvent* event)
{
    m_follow.cancel();
    Q_EMIT readerInteracted();
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int clicks = clickCountFor(event);
    const TerminalCell cell = cellNumberAt(event->position());
    const bool tracking = mouseReportingActive() && !(event->modifiers() & Qt::ShiftModifier) && !m_readOnly;
    if (clicks >= 3) {
        m_selection.selectLine(cell.line, columns());
        m_selecting = true;
        m_deferredDown.reset();
        update();
        return;
    }
    if (clicks == 2) {
        m_selection.selectWord(cell, lineAt(cell.line), columns());
        m_selecting = true;
        m_deferredDown.reset();
        update();
        return;
    }
    if (tracking) {
        m_deferredDown = HeldPress{event->position(), event->modifiers()};
        m_selecting = false;
        return;
    }
    m_selection.softStart(cell);
    m_baseDragging = true;
    update();
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TerminalView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    if (m_deferredDown) {
        if (!m_selecting) {
            const QPointF delta = event->position() - m_deferredDown->position;
            if (std::hypot(delta.x(), delta.y()) < dragThreshold) return;
            m_selection.softStart(cellNumberAt(m_deferredDown->position));
            m_selection.activate();
            m_selecting = true;
        }
        m_selection.extend(cellNumberAt(event->position()));
        update();
        return;
    }
    if (m_selecting) return; // after a double or triple click
    if (m_baseDragging) {
        m_selection.extend(cellNumberAt(event->position()));
        update();
    }
}

void TerminalView::sendClick(const QMouseEvent* press, const QMouseEvent* release)
{
    (void)press;
    if (!m_deferredDown) return;
    const QPoint down = cellAt(m_deferredDown->position);
    const QPoint up = cellAt(release->position());
    beginInput();
    m_emulator->mouseButton(down.y(), down.x(), 1, true, TerminalModifier::none);
    m_emulator->mouseButton(up.y(), up.x(), 1, false, TerminalModifier::none);
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_deferredDown) {
        if (!m_selecting) {
            sendClick(nullptr, event);
        }
        m_deferredDown.reset();
        m_selecting = false;
        return;
    }
    m_selecting = false;
    if (m_baseDragging) {
        m_baseDragging = false;
        if (!m_selection.isActive()) m_selection.clear();
        update();
    }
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
    if (!m_activeRoute || *m_activeRoute != route || event->phase() == Qt::ScrollBegin) m_wheelAccumulator.reset();
    m_activeRoute = route;
    const double delta = !event->pixelDelta().isNull() ? double(event->pixelDelta().y())
                                                        : double(event->angleDelta().y()) / 120.0 * 100.0;
    if (route == TerminalWheelRoute::application) {
        const qint64 steps = m_wheelAccumulator.consume(delta, applicationWheelRowHeight);
        if (steps != 0 && !m_readOnly) {
            const QPoint cell = cellAt(event->position());
            const int button = steps > 0 ? 4 : 5;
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

void TerminalView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeEditMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace tolvane
