#pragma once
// The window's plain presentations, shared by the features that join it: a
// sheet frame (a bold title, a body, a "Done" button "sheet-done" that closes
// the sheet), presenting a frame as a sheet that deletes itself on close, and
// a window-modal alert with plain-text title and message whose buttons carry
// object names, and the machine names their texts use. Main thread.

#include <QtWidgets/QMessageBox>

class QPushButton;
class QWidget;

namespace tolvane {

class SheetWindow;
struct MachineID;

namespace WindowSheets {

/// A frame named `objectName` (at least 460 × 220) holding `title`, `body` (may be null) and "Done".
QWidget* frame(const QString& objectName, const QString& title, QWidget* body);
/// Presents `frame` over `parent` (deleted on close); its "sheet-done" button accepts the sheet.
SheetWindow* present(QWidget* frame, QWidget* parent);
/// An alert named `objectName`, window-modal on `parent`, deleted on close.
QMessageBox* alert(QWidget* parent, const QString& objectName, const QString& title, const QString& message);
/// The machine's name in the registry, else its raw id (for the texts of sheets and alerts).
QString machineName(const MachineID& machine);
/// Adds a button named `objectName` to `box`.
QPushButton* addButton(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role, const QString& objectName);

} // namespace WindowSheets
} // namespace tolvane
