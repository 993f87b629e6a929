/*
 * Content goes in through setContent() before present(), which sizes the popup to it, places it
 * beside the anchor, shows it and hands it the focus. However the popup is closed, the hide ends
 * in hideEvent(), which emits `dismissed`.
 */
#include "TolvaneKit/components/filterable/FilterablePopover.h"

#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/PopupPlacement.h"

#include <QtCore/QPointer>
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
    if (m_anchor) PopupPlacement::keepBeside(this, PopupPlacement::globalRect(m_anchor), PopupPlacement::Side::below, 0);
    show();
    if (m_content) m_content->setFocus(Qt::PopupFocusReason);
}

void FilterablePopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (m_reported) return;
    // Set before the signal, so a slot that hides the popover again cannot cause a second report.
    m_reported = true;
    Q_EMIT dismissed();
}

} // namespace tolvane
