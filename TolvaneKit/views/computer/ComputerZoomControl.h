#pragma once
// The capsule under the Computer stage that shows the active slot's zoom and
// steps it: zoom out ("computer-zoom-out", Ctrl+−), the percentage
// ("computer-zoom-percent"), "Fit" ("computer-zoom-fit", Ctrl+0) and zoom in
// ("computer-zoom-in", Ctrl+= or Ctrl++). The shortcuts work while the focus
// is anywhere inside the scope the host names (`installShortcuts`). Zoom out
// and Fit are off at scale 1, zoom in at 4; a disabled button takes neither
// clicks nor its shortcut. It only shows the state it is given and reports
// presses.

#include "TolvaneKit/models/computer/ComputerZoomState.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace tolvane {

class ComputerCapsuleButton;

class ComputerZoomControl : public QWidget {
    Q_OBJECT
public:
    explicit ComputerZoomControl(bool compact, QWidget* parent = nullptr);

    void setZoom(const ComputerZoomState& zoom);
    /// The keyboard shortcuts, live while the focus is inside `scope`.
    void installShortcuts(QWidget* scope);
    const ComputerZoomState& zoom() const { return m_zoom; }
    ComputerCapsuleButton* zoomOutButton() const { return m_out; }
    ComputerCapsuleButton* fitButton() const { return m_fit; }
    ComputerCapsuleButton* zoomInButton() const { return m_in; }
    QLabel* percentLabel() const { return m_percent; }

Q_SIGNALS:
    void zoomOutPressed();
    void fitPressed();
    void zoomInPressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ComputerZoomState m_zoom;
    ComputerCapsuleButton* m_out;
    QLabel* m_percent;
    ComputerCapsuleButton* m_fit;
    ComputerCapsuleButton* m_in;
};

} // namespace tolvane
