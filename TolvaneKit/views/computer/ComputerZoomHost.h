#pragma once
// Places one slot's stage (`ComputerZoomMacView`) in the Computer screen and
// keeps it in step with the slot viewer's zoom both ways: the viewer's zoom
// is adopted by the stage, and what the owner does on the stage (wheel,
// pinch, Alt-panning) is written back to the viewer. While the owner is in
// control the stage takes the keyboard focus when shown. Main thread.

#include "TolvaneKit/views/computer/ComputerSlotViewers.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace tolvane {

class ComputerZoomMacView;

class ComputerZoomHost : public QWidget {
    Q_OBJECT
public:
    explicit ComputerZoomHost(ComputerSlotViewer* viewer, QWidget* parent = nullptr);

    ComputerSlotViewer* viewer() const { return m_viewer; }
    ComputerZoomMacView* stage() const { return m_stage; }
    void setHumanInControl(bool inControl);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<ComputerSlotViewer> m_viewer;
    ComputerZoomMacView* m_stage;
};

} // namespace tolvane
