/*
 * Sorts kinds by substring and renames one of them: plain "hang" is no error to isError, but the
 * "hang_error" it becomes is.
 */
#include "TolvaneKit/diagnostics/NativeErrorKind.h"

namespace tolvane::NativeErrorKind {

bool isError(const QString& kind)
{
    const QString lower = kind.toLower();
    for (const char* word : {"crash", "exception", "error", "fault", "rejection", "fail"})
        if (lower.contains(QLatin1String(word))) return true;
    return false;
}

QString reported(const QString& kind)
{
    return kind == QLatin1String("hang") ? QStringLiteral("hang_error") : kind;
}

} // namespace tolvane::NativeErrorKind
