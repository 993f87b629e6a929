#pragma once
// What a screen reader gets of a terminal view: a "terminal" whose text is
// the screen the view shows now (its rows top to bottom, trailing blanks cut,
// one line per row, empty rows at the foot left out, the scrollback rows when
// scrolled back), with the
// program's caret as the text cursor. While an assistive technology listens,
// each repaint that changes the shown text announces the changed span, and a
// moved caret announces its new place.
//
// `attach` is the view's one hook: it installs the accessibility factory
// (once per process) and the watcher of the view's repaints.

#include <QtCore/QString>

#include <functional>

class QAccessibleEvent;
class QObject;

namespace tolvane {

class TerminalView;

namespace TerminalAccessibility {

/// Makes `view` readable by screen readers; call once from its constructor.
void attach(TerminalView* view);

/// Where announcements go instead of `QAccessible::updateAccessibility`, and
/// whether or not an assistive technology is active (checks of the
/// announcements: Qt hands none on without a desktop bus). Empty: the default.
using Announcer = std::function<void(QAccessibleEvent* event)>;
void setAnnouncer(Announcer announce);

/// The screen as shown: one line per row, trailing blanks cut, joined by "\n",
/// down to the last row with text (or the caret's row).
QString visibleText(const TerminalView& view);
/// The caret's offset in `visibleText`, or -1 when it is not on the shown screen.
int caretOffset(const TerminalView& view);

} // namespace TerminalAccessibility

} // namespace tolvane
