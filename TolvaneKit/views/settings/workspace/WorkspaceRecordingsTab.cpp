/*
 * Builds a recordings store from the caller's client and hands it to the view that fills the tab.
 */
#include "TolvaneKit/views/settings/workspace/WorkspaceRecordingsTab.h"

#include "TolvaneKit/stores/recordings/RecordingsStore.h"
#include "TolvaneKit/views/recordings/RecordingsView.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceTabParts.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

WorkspaceRecordingsTab::WorkspaceRecordingsTab(APIClient client, ErrorOutbox* errors, Clock* clock, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspace-recordings-tab"));
    QVBoxLayout* column = WorkspaceTabParts::column(this, 0);
    // Clears the top-left alignment set by column, which would hold the pane at its preferred size
    // instead of filling the tab.
    column->setAlignment(Qt::Alignment());
    m_pane = new RecordingsView(new RecordingsStore(std::move(client), errors, clock), this);
    m_pane->setMinimumWidth(360);
    column->addWidget(m_pane);
}

} // namespace tolvane
