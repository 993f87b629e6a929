/*
 * Chooses the tab's single widget once, at construction: a button when an open action is given,
 * otherwise the embedded inbox.
 */
#include "TolvaneKit/views/settings/workspace/WorkspaceErrorsTab.h"

#include "TolvaneKit/views/settings/workspace/WorkspaceTabParts.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

WorkspaceErrorsTab::WorkspaceErrorsTab(std::function<void()> onOpen, std::function<QWidget*()> makeInbox, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspace-errors-tab"));
    QVBoxLayout* column = WorkspaceTabParts::column(this, 12);
    // The action wins when both are given, and makeInbox is then not called.
    if (onOpen)
        column->addWidget(WorkspaceTabParts::openButton(QStringLiteral("Open Errors"), QStringLiteral("settings-errors"),
                                                        std::move(onOpen), this));
    else
        column->addWidget(WorkspaceTabParts::embedded(makeInbox, QStringLiteral("The error inbox"), this));
}

} // namespace tolvane
