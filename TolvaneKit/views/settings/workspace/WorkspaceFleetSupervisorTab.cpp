/*
 * Fills the tab with one button, built by WorkspaceTabParts, that runs the caller's action when
 * clicked. An empty action still leaves the button in place, but clicking it does nothing.
 */
#include "TolvaneKit/views/settings/workspace/WorkspaceFleetSupervisorTab.h"

#include "TolvaneKit/views/settings/workspace/WorkspaceTabParts.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

WorkspaceFleetSupervisorTab::WorkspaceFleetSupervisorTab(std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspace-fleet-supervisor-tab"));
    QVBoxLayout* column = WorkspaceTabParts::column(this, 12);
    column->addWidget(WorkspaceTabParts::openButton(QStringLiteral("Open Fleet Supervisor"),
                                                    QStringLiteral("settings-fleet-supervisor"), std::move(onOpen), this));
}

} // namespace tolvane
