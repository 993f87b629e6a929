#pragma once
// Presents a sheet: a window-modal dialog over its parent window that holds one
// frame (a TNSheet, a RailSheetContainer or any view). Escape is left to the
// frame's own close button: the dialog never dismisses itself on Escape.

#include <QtWidgets/QDialog>

namespace tolvane {

class SheetWindow : public QDialog {
    Q_OBJECT
public:
    SheetWindow(QWidget* frame, QWidget* parent);

    QWidget* frame() const { return m_frame; }
    /// Shows the sheet window-modally and returns at once.
    void present();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_frame;
};

} // namespace tolvane
