#pragma once
// Presents a sheet: a window-modal dialog over its parent window that holds one
// frame (a TNSheet, a RailSheetContainer or any view). Escape is left to the
// frame's own close button: the dialog never dismisses itself on Escape.
// The sheet is centred over its window, or put beside the control that opened
// it, and kept on that screen by the popup placement rule (a sheet taller
// than the screen is cut to it). It lies on the sheet colour inside a
// hairline border.

#include "TolvaneKit/components/PopupPlacement.h"

#include <QtWidgets/QDialog>

namespace tolvane {

class SheetWindow : public QDialog {
    Q_OBJECT
public:
    SheetWindow(QWidget* frame, QWidget* parent);

    QWidget* frame() const { return m_frame; }
    /// Shows the sheet window-modally, centred over its window, and returns at once.
    void present();
    /// Shows the sheet window-modally under (or beside) `anchor`, a rectangle
    /// in global coordinates: the control that opened it.
    void presentBeside(const QRect& anchor, PopupPlacement::Side side = PopupPlacement::Side::below);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_frame;
};

} // namespace tolvane
