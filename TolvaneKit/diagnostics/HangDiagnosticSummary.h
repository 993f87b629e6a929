#pragma once
// The one-line head of a hang or CPU-exception report followed by a
// deepest-first stack summary within a byte limit.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <chrono>
#include <optional>

namespace tolvane::HangDiagnosticSummary {

inline constexpr int stackFloorBytes = 200;

/// "<kind>Ms=<ms> build=<b> os=<os>[ sampledMs=<ms>][ blamedThread=<i>]", a
/// line feed, then the stack summary (or "stackSummaryUnavailable"). Never fails.
QString line(const QString& kind, double durationMs, std::optional<double> sampledMs, const QString& build,
             const QString& osVersion, const QByteArray& stackData, int maximumBytes);

double milliseconds(std::chrono::duration<double> duration);

/// The position of the first "callStacks" entry with "threadAttributed" true.
std::optional<int> blamedThreadIndex(const QByteArray& stackData);

} // namespace tolvane::HangDiagnosticSummary
