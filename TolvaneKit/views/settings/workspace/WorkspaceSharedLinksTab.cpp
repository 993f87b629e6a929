/*
 * Builds a store from the caller's client and gives it, with the web origin, to the view that
 * fills the tab.
 */
#include "TolvaneKit/views/settings/workspace/WorkspaceSharedLinksTab.h"

#include "TolvaneKit/stores/sharing/SharedLinksStore.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceTabParts.h"
#include "TolvaneKit/views/sharing/SharedLinksView.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

WorkspaceSharedLinksTab::WorkspaceSharedLinksTab(APIClient client, ErrorOutbox* errors, QUrl webOrigin, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspace-shared-links-tab"));
    QVBoxLayout* column = WorkspaceTabParts::column(this, 0);
    // Drops column's top-left alignment so that the pane can grow with the tab.
    column->setAlignment(Qt::Alignment());
    m_pane = new SharedLinksView(new SharedLinksStore(std::move(client), errors), std::move(webOrigin), this);
    m_pane->setMinimumWidth(360);
    column->addWidget(m_pane);
}

} // namespace tolvane
