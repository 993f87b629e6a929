#pragma once
// The Workspace diagnostics tab: "Open Diagnostics" (and any controls the
// caller puts beside it), then the live list of recorded interactions. Each
// time the tab appears it tells the recorder the screen is "settings".

#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class InteractionRecorder;

class WorkspaceDiagnosticsTab final : public QWidget {
    Q_OBJECT
public:
    /// `beside` go after the Open button, in order (reparented).
    WorkspaceDiagnosticsTab(InteractionRecorder* recorder, std::function<void()> onOpen, QList<QWidget*> beside = {},
                            QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    InteractionRecorder* m_recorder;
};

} // namespace tolvane
