#pragma once
// The coarse class of a key press: "enter", "backspace", "arrow",
// "printable", "other", or "modifier-combo(...)" naming the modifiers held
// (alt, ctrl, meta, shift, in that order). Only the class of a key reaches
// telemetry: it is taken from key codes and names, never from typed text.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/Qt>

namespace tolvane::KeyClass {

/// By name: `key` is a key name ("Enter", "ArrowLeft", "a"), `modifiers`
/// modifier names in any case ("Command", "option", "ctrl"...; unknown names
/// are dropped). Any modifier left makes a "modifier-combo(...)".
QString classify(const QString& key, const QStringList& modifiers);

/// By Qt key code and modifiers (keypad and group-switch flags are ignored).
/// A dead key, a function key and Escape are "other"; Tab, Space and every key
/// that stands for one character are "printable".
QString fromKeyCode(int key, Qt::KeyboardModifiers modifiers);

} // namespace tolvane::KeyClass
