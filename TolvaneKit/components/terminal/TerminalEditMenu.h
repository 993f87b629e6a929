#pragma once
// Copy and paste for terminal views: the "Terminal" context menu, the
// Ctrl+Shift+C / V / A keys, copying without the blanks a terminal pads its
// lines with, pasting that refuses clipboards without text, and the hint shown
// over a terminal. Failures are reported as full sentences. Main thread only.

#include <QtCore/QString>

#include <functional>

class QKeyEvent;
class QMenu;
class QMimeData;
class QWidget;

namespace tolvane {

class TerminalView;

namespace TerminalEditMenu {

using Report = std::function<void(const QString& message)>;

inline constexpr const char* nothingSelectedMessage =
    "Nothing is selected. Drag to select. Double-click selects a word; triple-click selects a line.";
inline constexpr const char* copyRefusedMessage = "Copy failed because macOS did not accept the selected text.";
inline constexpr const char* pasteNoTextMessage = "Paste failed because the clipboard does not contain text.";
inline constexpr const char* infoLine = "Drag to select. Double-click selects a word; triple-click selects a line.";

/// "Shift-drag selects · Ctrl+Shift+C copy · Ctrl+Shift+V paste"
QString selectionHint();

/// The menu titled "Terminal": Copy, Paste, Select All, Clear selection, a
/// separator and the information line, enabled by the view's state now.
QMenu* make(TerminalView* view, QWidget* parent);
/// Copies the selection with trailing blanks of every line removed.
void copy(TerminalView* view, const Report& report);
/// Pastes the clipboard's text (or hands its files to the view).
void paste(TerminalView* view, const Report& report);
/// Ctrl+Shift+C / V / A exactly (Caps Lock and the keypad flag ignored).
/// Ctrl+Shift+C with nothing selected is not handled.
bool handleKeyEquivalent(QKeyEvent* event, TerminalView* view, const Report& report);
/// Whether the event is one of the three edit keys, whatever the view's state.
bool isEditKey(const QKeyEvent* event);

/// Removes spaces and tabs before every line end ("(?m)[ \t]+(?=\r?$)").
QString trimTrailingBlanks(const QString& text);
/// The clipboard holds files or an image.
bool hasAttachments(const QMimeData& data);

} // namespace TerminalEditMenu
} // namespace tolvane
