#pragma once
// The Workspace pages tab: with an action, only "Open Pages"; without one,
// the pages list the caller's factory makes.

#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class WorkspacePagesTab final : public QWidget {
    Q_OBJECT
public:
    WorkspacePagesTab(std::function<void()> onOpen, std::function<QWidget*()> makeList, QWidget* parent = nullptr);
};

} // namespace tolvane
