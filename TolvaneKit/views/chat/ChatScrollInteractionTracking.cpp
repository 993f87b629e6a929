/*
 * Two event filters share the work. The one on the area only notices when the area's window may
 * have changed and lets follow() move the other filter there; the one on the window passes its
 * input to observe(). That turns input into reportStart(), which emits true, and finishAfter(),
 * which emits false after a delay. At most one end is pending, held in m_idle, and a new start or
 * stop() cancels it.
 */
#include "TolvaneKit/views/chat/ChatScrollInteractionTracking.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

namespace tolvane {

namespace {

bool isScrollKey(int key)
{
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: return true;
    default: return false;
    }
}

// The nearest text edit or scroll area above the focus decides. QTextEdit and QPlainTextEdit are
// scroll areas themselves, so they must be tested before the general case, or an editable one
// would count as plain scrolling. A line edit counts as editing even when it is read-only.
bool editsText(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget)) return true;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* edit = qobject_cast<const QTextEdit*>(w)) return !edit->isReadOnly();
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
        if (qobject_cast<const QAbstractScrollArea*>(w)) return false;
    }
    return false;
}

} // namespace

ChatScrollInteractionTracking::ChatScrollInteractionTracking(QWidget* area, Clock* clock)
    : QObject(area)
    , m_area(area)
    , m_clock(clock ? clock : Clock::system())
{
    m_area->installEventFilter(this);
    // The area may already be on screen, in which case no Show event would come to start the
    // watching.
    follow();
}

ChatScrollInteractionTracking::~ChatScrollInteractionTracking()
{
    if (m_window) m_window->removeEventFilter(this);
    if (m_idle) m_idle->cancel();
}

void ChatScrollInteractionTracking::follow()
{
    QWindow* window = m_area->isVisible() ? m_area->window()->windowHandle() : nullptr;
    // Several events can name the same window; going on to stop() would break off a running drag
    // and report a false end.
    if (window == m_window) return;
    stop();
    m_window = window;
    if (m_window) m_window->installEventFilter(this);
}

// The state is cleared before the signal, so a listener that asks isDragging() gets false.
void ChatScrollInteractionTracking::stop()
{
    if (m_window) m_window->removeEventFilter(this);
    m_window = nullptr;
    if (m_idle) m_idle->cancel();
    m_idle.reset();
    m_dragging = false;
    Q_EMIT changed(false);
}

bool ChatScrollInteractionTracking::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::WinIdChange: follow(); break;
        default: break;
        }
    } else if (watched == m_window) {
        observe(event);
    }
    return false; // nothing is consumed
}

bool ChatScrollInteractionTracking::keyboardTargetsArea() const
{
    // The focus within the area's window (keys reach the window it names).
    const QWidget* focus = m_area->window()->focusWidget();
    if (!focus || editsText(focus)) return false;
    const QWidget* scroller = focus;
    while (scroller && !qobject_cast<const QAbstractScrollArea*>(scroller)) scroller = scroller->parentWidget();
    if (!scroller) return false;
    const QRect bounds(m_area->mapFromGlobal(scroller->mapToGlobal(QPoint(0, 0))), scroller->size());
    // One pixel of slack on each side: in an area 400 wide, a scroller 402 wide at x = -1 still
    // counts. An enclosing scroller that reaches further out does not.
    return m_area->rect().adjusted(-1, -1, 1, 1).contains(bounds);
}

void ChatScrollInteractionTracking::observe(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease && m_dragging
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Wherever the pointer is now: the drag began inside.
        m_dragging = false;
        finishAfter(pointerEndMs);
        return;
    }
    if (!m_area->isVisible()) return;
    const auto inside = [this](QPointF global) { return m_area->rect().contains(m_area->mapFromGlobal(global.toPoint())); };
    switch (type) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && inside(mouse->globalPosition())) {
            m_dragging = true;
            reportStart();
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) reportStart();
        break;
    case QEvent::KeyPress:
        if (isScrollKey(static_cast<QKeyEvent*>(event)->key()) && keyboardTargetsArea()) {
            reportStart();
            // During a drag reportStart() has dropped the pending end and no new one is set, so
            // the release alone ends the scrolling.
            if (!m_dragging) finishAfter(keyEndMs);
        }
        break;
    case QEvent::Wheel:
        if (inside(static_cast<QWheelEvent*>(event)->globalPosition())) {
            reportStart();
            if (!m_dragging) finishAfter(pointerEndMs);
        }
        break;
    default: break;
    }
}

// Dropping the pending end keeps an earlier step from reporting false in mid-scroll. With wheel
// steps at 0 and 100 ms, the end due at 150 is cancelled and the one at 250 reports.
void ChatScrollInteractionTracking::reportStart()
{
    if (m_idle) m_idle->cancel();
    m_idle.reset();
    Q_EMIT changed(true);
}

void ChatScrollInteractionTracking::finishAfter(qint64 ms)
{
    if (m_idle) m_idle->cancel();
    CancellationToken token;
    // Stored before the task starts, so that a later start, stop() or the destructor can cancel
    // this very wait.
    m_idle = token;
    QPointer<ChatScrollInteractionTracking> self(this);
    Clock* clock = m_clock;
    OwnedTask::start(
        this, QStringLiteral("scroll end"),
        [self, clock, ms](CancellationToken running) -> QCoro::Task<void> {
            co_await clock->sleepFor(ms, running);
            // The tracker may be gone after the wait, and after a cancellation m_idle may already
            // belong to a newer wait, so neither case may touch it.
            if (!self || running.isCancelled()) co_return;
            self->m_idle.reset();
            Q_EMIT self->changed(false);
        },
        token);
}

} // namespace tolvane
