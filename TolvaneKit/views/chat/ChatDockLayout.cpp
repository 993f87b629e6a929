/*
 * Lays a dock over the bottom of a content widget. A resize, a layout request from the dock and a
 * change in the state object all end in place(), which sizes both children, reports the dock's
 * height to the state and then asks it for the inset to announce.
 */
#include "TolvaneKit/views/chat/ChatDockLayout.h"

#include "TolvaneKit/models/chat/ChatDockGeometry.h"
#include "TolvaneKit/stores/chat/ChatDockLayoutState.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>

namespace tolvane {

ChatDockLayout::ChatDockLayout(QWidget* content, QWidget* dock, Clock* clock, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_dock(dock)
    , m_state(new ChatDockLayoutState(clock, this))
{
    setObjectName(QStringLiteral("chat-dock-layout"));
    content->setParent(this);
    dock->setParent(this);
    dock->raise();
    dock->installEventFilter(this);
    connect(m_state, &ChatDockLayoutState::changed, this, &ChatDockLayout::place);
}

void ChatDockLayout::setTabActive(bool active)
{
    m_state->setTabActive(active, height());
}

void ChatDockLayout::reportEditorRow(double height)
{
    m_state->reportEditorRow(height, this->height());
}

void ChatDockLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool ChatDockLayout::eventFilter(QObject* watched, QEvent* event)
{
    // Deferred to the next event loop turn so that place() runs after the dock has handled this
    // request.
    if (watched == m_dock && event->type() == QEvent::LayoutRequest && !m_placing)
        QTimer::singleShot(0, this, &ChatDockLayout::place);
    return QWidget::eventFilter(watched, event);
}

void ChatDockLayout::place()
{
    if (!m_content || !m_dock || m_placing) return;
    m_placing = true;
    const int w = width();
    const int h = height();
    const double whole = ChatDockGeometry::dockLimit(h);
    const bool expanded = m_state->composerSize() == ChatDockLayoutState::ComposerSize::expanded;
    // A dock with wrapped text needs its height for this width, with the minimum hint as floor. In
    // a frame 600 high, a natural 120 puts the dock at y 480.
    int natural = m_dock->hasHeightForWidth() ? m_dock->heightForWidth(w) : m_dock->sizeHint().height();
    natural = std::max(natural, m_dock->minimumSizeHint().height());
    const int dockHeight = expanded ? int(whole) : std::min(natural, int(whole));
    m_dock->setGeometry(0, h - dockHeight, w, dockHeight);
    // The content spans the frame (less its 10 points of bottom padding).
    m_content->setGeometry(0, 0, w, std::max(0, h - int(ChatDockGeometry::contentBottomPadding)));
    // The height is reported before the inset is read. If this raises changed, the nested place()
    // returns at the m_placing guard.
    m_state->reportDock(dockHeight, h);
    const int inset = int(std::lround(m_state->contentInset(h)));
    m_placing = false;
    // m_inset starts at -1, so a first inset of 0 is announced too.
    if (inset != m_inset) {
        m_inset = inset;
        Q_EMIT insetChanged(inset);
    }
}

} // namespace tolvane
