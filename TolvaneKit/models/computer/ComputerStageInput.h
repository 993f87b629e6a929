#pragma once
// How the desktop stage reads the owner's keys and wheel for a remote page.
// Named keys: Return and Enter → "Enter", Tab (and Backtab) → "Tab",
// Backspace → "Backspace", Escape → "Escape", Delete → "Delete", the four
// arrows → "ArrowLeft" … "ArrowDown", whatever modifiers are held. Any other
// key goes out as its text when the text is not empty, none of its
// characters is a control or format character (Unicode Cc or Cf) and neither
// Ctrl nor Meta is held: Ctrl+C (text "\x03", or "c" on some platforms), a
// shortcut the window did not take and a dead key's empty text send nothing.
// Alt (the Option key) types what it types. Wheel deltas go out negated and truncated towards zero. Pure.

#include "TolvaneKit/models/computer/ComputerTypingAction.h"

#include <QtCore/QPoint>
#include <QtCore/Qt>

#include <optional>

namespace tolvane::ComputerStageInput {

/// The name sent for a named key; none for any other key.
std::optional<QString> keyName(int qtKey);
/// True when the text is not empty and has no Cc or Cf character.
bool isTypable(const QString& text);
/// The input a key press becomes; none when it sends nothing.
std::optional<ComputerTypingAction> actionForKey(int qtKey, const QString& text,
                                                Qt::KeyboardModifiers modifiers = Qt::NoModifier);
/// (−dx, −dy), each truncated towards zero (a value that is not finite or
/// beyond ±1,000,000 gives 0 or the limit).
QPoint scrollDelta(const QPointF& scrollingDelta);

} // namespace tolvane::ComputerStageInput
