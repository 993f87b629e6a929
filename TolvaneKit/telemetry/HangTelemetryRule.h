#pragma once
// When a slow answer of the main thread counts as a hang for telemetry.

#include <QtCore/QtGlobal>

namespace tolvane::HangTelemetryRule {

inline constexpr qint64 thresholdMs = 250;

/// 250 whole milliseconds or more.
constexpr bool isHang(qint64 milliseconds)
{
    return milliseconds >= thresholdMs;
}

} // namespace tolvane::HangTelemetryRule
