/*
 * Settles the tab's content once, at construction, as either a button or an embedded list.
 */
#include "TolvaneKit/views/settings/workspace/WorkspacePagesTab.h"

#include "TolvaneKit/views/settings/workspace/WorkspaceTabParts.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

WorkspacePagesTab::WorkspacePagesTab(std::function<void()> onOpen, std::function<QWidget*()> makeList, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspace-pages-tab"));
    QVBoxLayout* column = WorkspaceTabParts::column(this, 12);
    // The action decides: makeList is called just when onOpen is empty, and a missing list becomes
    // a line of text.
    if (onOpen)
        column->addWidget(WorkspaceTabParts::openButton(QStringLiteral("Open Pages"), QStringLiteral("settings-pages"),
                                                        std::move(onOpen), this));
    else
        column->addWidget(WorkspaceTabParts::embedded(makeList, QStringLiteral("The pages list"), this));
}

} // namespace tolvane
