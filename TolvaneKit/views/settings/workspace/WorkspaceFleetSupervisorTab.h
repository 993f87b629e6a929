#pragma once
// The Workspace fleet supervisor tab: only "Open Fleet Supervisor".

#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class WorkspaceFleetSupervisorTab final : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceFleetSupervisorTab(std::function<void()> onOpen, QWidget* parent = nullptr);
};

} // namespace tolvane
