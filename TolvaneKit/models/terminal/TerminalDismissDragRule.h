#pragma once

namespace tolvane::TerminalDismissDragRule {

/// The keyboard was up and the drag began in the lower half of the view.
bool claimsDismiss(bool keyboardUpAtStart, double startY, double viewHeight);
/// False only for a claiming drag that moves down.
bool scrollsTmux(bool claimsDismiss, double translationY);

} // namespace tolvane::TerminalDismissDragRule
