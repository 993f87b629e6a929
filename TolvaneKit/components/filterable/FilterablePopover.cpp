#include "TolvaneKit/components/filterable/FilterablePopover.h"

#include "TolvaneKit/components/DesignQtPalette.h"

#include <QtCore/QPointer>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

FilterablePopover::FilterablePopover(QWidget* anchor)
    : QFrame(anchor, Qt::Popup)
    , m_anchor(anchor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    DesignQtPalette::follow(this); // a popup is its own window and inherits no palette
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void FilterablePopover::setContent(QWidget* content)
{
    m_content = content;
    content->setParent(this);
    layout()->addWidget(content);
}

void FilterablePopover::present()
{
    adjustSize();
    QPoint at = m_anchor ? m_anchor->mapToGlobal(QPoint(0, m_anchor->height())) : QPoint();
    if (const QScreen* screen = m_anchor ? m_anchor->screen() : nullptr) {
        const QRect room = screen->availableGeometry();
        if (at.y() + height() > room.bottom() && m_anchor) at.setY(m_anchor->mapToGlobal(QPoint(0, 0)).y() - height());
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - width())));
    }
    move(at);
    show();
    if (m_content) m_content->setFocus(Qt::PopupFocusReason);
}

void FilterablePopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (m_reported) return;
    m_reported = true;
    Q_EMIT dismissed();
}

} // namespace tolvane
