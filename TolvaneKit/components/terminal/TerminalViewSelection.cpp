// The view's own selection across the scrollback: its text, select all and
// clear, and the pointer gestures that make it (a drag, a double click for a
// word, a triple click for a line). While the program reports the mouse a
// press is held back until it turns out to be a drag (selects locally) or a
// click (goes to the program on release). Links the program marked show their
// address under the pointer and open on Ctrl+click.
#include "TolvaneKit/components/terminal/TerminalView.h"

#include "TolvaneKit/platform/URLOpener.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QStyleHints>

#include <cmath>

namespace tolvane {

TerminalCell TerminalView::cellNumberAt(QPointF point) const
{
    const QPoint cell = cellAt(point);
    return TerminalCell{firstVisibleLine() + cell.y(), cell.x()};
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

// ---- Links -----------------------------------------------------------------------

QString TerminalView::linkAt(QPointF point) const
{
    if (!m_frame || point.x() < 0 || point.y() < 0 || point.x() >= m_frame->columns * m_cell.width() ||
        point.y() >= m_frame->rows * m_cell.height())
        return {};
    const TerminalCell cell = cellNumberAt(point);
    const TerminalLinePtr line = lineAt(cell.line);
    return line ? line->linkAt(cell.column) : QString();
}

void TerminalView::hoverAt(QPointF point)
{
    const QString link = linkAt(point);
    if (link == m_hoveredLink) return;
    m_hoveredLink = link;
    if (link.isEmpty()) {
        setToolTip(QString());
        setCursor(Qt::IBeamCursor);
        return;
    }
    const bool opens = URLOpener::mayOpenOutside(QUrl(link));
    setToolTip(link.left(300) + (opens ? QStringLiteral("\nCtrl+click to open")
                                       : QStringLiteral("\nLinks of this kind are not opened from the terminal")));
    setCursor(opens ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

bool TerminalView::openLinkAt(QPointF point)
{
    const QString link = linkAt(point);
    if (link.isEmpty()) return false;
    // Handled even when not opened: a Ctrl+click on a link neither selects
    // nor reaches the program.
    if (m_linkOpener) m_linkOpener->open(QUrl(link));
    return true;
}

void TerminalView::mousePressEvent(QMouseEvent* event)
{
    m_follow.cancel();
    Q_EMIT readerInteracted();
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) &&
        !(event->modifiers() & Qt::ShiftModifier) && openLinkAt(event->position())) {
        m_clickCount = 0;
        return;
    }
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
    if (event->buttons() == Qt::NoButton) hoverAt(event->position());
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

} // namespace tolvane
