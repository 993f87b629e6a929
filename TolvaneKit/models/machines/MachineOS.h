#pragma once
// The operating system of a fleet machine, and how a machine row's "os" and
// "kind" texts resolve to it.

#include <QtCore/QString>

#include <optional>

// GNU dialects (and moc's predefined macros) define `linux` as 1.
#ifdef linux
#undef linux
#endif

namespace tolvane {

enum class MachineOS { linux, macos, windows, unknown };

/// "linux", "macos", "windows" or "unknown".
QString toString(MachineOS os);
/// Exactly one of the four raw texts; any other text gives no value.
std::optional<MachineOS> machineOSFromString(const QString& text);

/// The OS of a row: the "os" text when present (even an unrecognised one),
/// else the "kind" text, else empty; lower-cased, never trimmed. "linux";
/// "macos", "mac", "darwin"; "windows", "win"; anything else is unknown.
MachineOS resolveMachineOS(const std::optional<QString>& os, const std::optional<QString>& kind);
} // namespace tolvane
