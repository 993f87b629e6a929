#pragma once
// The Workspace shared links tab: always the shared links pane over its own store.

#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

namespace tolvane {

class ErrorOutbox;
class SharedLinksView;

class WorkspaceSharedLinksTab final : public QWidget {
    Q_OBJECT
public:
    WorkspaceSharedLinksTab(APIClient client, ErrorOutbox* errors, QUrl webOrigin, QWidget* parent = nullptr);
    SharedLinksView* pane() const { return m_pane; }

private:
    SharedLinksView* m_pane;
};

} // namespace tolvane
