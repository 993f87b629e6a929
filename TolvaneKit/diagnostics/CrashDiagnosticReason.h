#pragma once
// One cleaned, bounded line from the free-text parts of a crash diagnostic.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane::CrashDiagnosticReason {

/// None for none, blank, "(null)", "<null>" or "?"; else trimmed, with each
/// line feed replaced by a space.
std::optional<QString> cleaned(const std::optional<QString>& text);

/// "reason=…", "termination=…", "category=…", "region=…" (each when present),
/// joined by spaces; more than `maximumLength` characters are cut and "…"
/// appended. Empty when nothing is left.
QString line(const std::optional<QString>& exceptionReason, const std::optional<QString>& terminationReason,
             const std::optional<QString>& virtualMemoryRegionInfo, const std::optional<QString>& terminationCategory,
             int maximumLength);

/// name, "type=…", "class=…", composed message, "args=a,b" joined by spaces; none when empty.
std::optional<QString> objcReason(const std::optional<QString>& name, const std::optional<QString>& type,
                                  const std::optional<QString>& className, const std::optional<QString>& composedMessage,
                                  const std::optional<QStringList>& arguments);

} // namespace tolvane::CrashDiagnosticReason
