/*
 * Joins a slot viewer's zoom to the stage that draws it. The constructor copies the viewer's zoom
 * into the stage once, and two connections then carry later changes each way. A change from the
 * viewer goes in through `adopt`, which emits nothing, so the connections can't feed each other in
 * a loop.
 */
#include "TolvaneKit/views/computer/ComputerZoomHost.h"

#include "TolvaneKit/views/computer/ComputerSlotViewers.h"
#include "TolvaneKit/views/computer/ComputerZoomMacView.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

ComputerZoomHost::ComputerZoomHost(ComputerSlotViewer* viewer, QWidget* parent)
    : QWidget(parent)
    , m_viewer(viewer)
    , m_stage(new ComputerZoomMacView(&viewer->stream(), this))
{
    setObjectName(QStringLiteral("computer-screen-") + QString::number(viewer->slot()));
    m_stage->setObjectName(QStringLiteral("computer-stage-view-") + QString::number(viewer->slot()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stage);
    m_stage->adopt(viewer->zoom());
    connect(viewer, &ComputerSlotViewer::zoomChanged, m_stage, [this] {
        if (m_viewer) m_stage->adopt(m_viewer->zoom());
    });
    connect(m_stage, &ComputerZoomMacView::stateChanged, viewer, &ComputerSlotViewer::setZoom);
}

void ComputerZoomHost::setHumanInControl(bool inControl)
{
    const bool was = m_stage->isHumanInControl();
    m_stage->setHumanInControl(inControl);
    // Only the step from no control to control moves the focus, so a repeated call with true
    // doesn't pull it back from another widget. A hidden stage gets it in `showEvent`.
    if (inControl && !was && isVisible()) m_stage->setFocus(Qt::OtherFocusReason);
}

void ComputerZoomHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stage->isHumanInControl()) m_stage->setFocus(Qt::OtherFocusReason);
}

} // namespace tolvane
