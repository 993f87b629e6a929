#pragma once
// Whether overlays may be laid over a terminal, as a value that a view sets for
// everything inside it. A view that never sets it reads true.

class QWidget;

namespace tolvane::TerminalOverlayPermission {

/// The value set on `widget` or its nearest ancestor that sets one; true when none does.
bool allowed(const QWidget* widget);
/// Sets the value for `widget` and everything inside it.
void setAllowed(QWidget* widget, bool allowed);

} // namespace tolvane::TerminalOverlayPermission
