#pragma once
// Which tagged control (TelemetryTapTag) a click names. Among the registered
// controls of the clicked window that are visible, enabled as tags, in the
// same top-level region and scroll area as the clicked widget and contain the
// click point, the matcher picks the innermost (TelemetryTagMatcher). A click
// into a text input, or on a window with an open sheet, names no tag.

#include "TolvaneKit/telemetry/InteractionEvent.h"
#include "TolvaneKit/telemetry/TelemetryTagMatcher.h"

#include <QtCore/QPoint>

#include <optional>

class QWidget;

namespace tolvane::MacTelemetryTagRegistry {

/// A line edit, text edit or plain text edit, or a widget up to three levels
/// inside one (its viewport).
bool isTextInput(const QWidget* widget);
/// A sheet (SheetWindow) of `window` is shown.
bool hasOpenSheet(const QWidget* window);
/// The candidates for a click at `pointInWindow` on `hitWidget`.
QList<TelemetryTagCandidate> candidates(QPoint pointInWindow, const QWidget* window, const QWidget* hitWidget);
/// The tag target of a click at `pointInWindow` (window coordinates) of the
/// top-level `window` on `hitWidget` (the widget under the point, if any).
std::optional<InteractionEvent::Target> target(QPoint pointInWindow, const QWidget* window, const QWidget* hitWidget);

} // namespace tolvane::MacTelemetryTagRegistry
