#pragma once

#include <QtCore/QString>

namespace tolvane::NativeErrorKind {

/// True when the lower-cased kind contains "crash", "exception", "error",
/// "fault", "rejection" or "fail".
bool isError(const QString& kind);
/// "hang" is sent as "hang_error"; every other kind unchanged (exact match).
QString reported(const QString& kind);

} // namespace tolvane::NativeErrorKind
