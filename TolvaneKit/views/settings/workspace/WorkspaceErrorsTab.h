#pragma once
// The Workspace errors tab: with an action, only "Open Errors"; without
// one, the read-only error inbox the caller's factory makes (one line until
// there is one).

#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class WorkspaceErrorsTab final : public QWidget {
    Q_OBJECT
public:
    WorkspaceErrorsTab(std::function<void()> onOpen, std::function<QWidget*()> makeInbox, QWidget* parent = nullptr);
};

} // namespace tolvane
