#pragma once
// The effort levels the client knows, in their one order, and their labels.

#include <QtCore/QStringList>

namespace tolvane::SessionEffort {

/// "off", "low", "medium", "high", "max".
const QStringList& levels();
/// "Off" ... "Max" for the five levels (exact match); any other text with
/// the first letter of each word upper case and the rest lower case.
QString label(const QString& level);
/// The known levels that occur in `options`, in the order of `levels()`:
/// unknown texts are dropped and duplicates count once.
QStringList offered(const QStringList& options);

} // namespace tolvane::SessionEffort
