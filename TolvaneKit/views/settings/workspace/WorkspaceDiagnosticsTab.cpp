/*
 * Stacks a row of buttons above a live activity view, both fed by what the caller passes in. The
 * same recorder goes to the live view and is kept for showEvent, which reports the screen.
 */
#include "TolvaneKit/views/settings/workspace/WorkspaceDiagnosticsTab.h"

#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/views/settings/LiveActivityView.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceTabParts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

WorkspaceDiagnosticsTab::WorkspaceDiagnosticsTab(InteractionRecorder* recorder, std::function<void()> onOpen, QList<QWidget*> beside,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_recorder(recorder)
{
    setObjectName(QStringLiteral("workspace-diagnostics-tab"));
    QVBoxLayout* column = WorkspaceTabParts::column(this, 14);
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(WorkspaceTabParts::openButton(QStringLiteral("Open Diagnostics"), QStringLiteral("settings-remote-diagnostics"),
                                                 std::move(onOpen), buttons));
    // The row takes over these widgets, so they are deleted with the tab; null entries are not
    // allowed, as they are used unchecked.
    for (QWidget* extra : beside) {
        extra->setParent(buttons);
        row->addWidget(extra);
    }
    row->addStretch(1);
    column->addWidget(buttons);
    auto* live = new LiveActivityView(recorder, false, this);
    live->setMinimumWidth(420);
    column->addWidget(live);
}

void WorkspaceDiagnosticsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Without a recorder the tab still shows and just reports no screen.
    if (m_recorder) m_recorder->setScreen(QStringLiteral("settings"));
}

} // namespace tolvane
