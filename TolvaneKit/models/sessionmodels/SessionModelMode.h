#pragma once
// How a session changes its model and its effort level, as the server names
// them. A text that is none of the four names reads as `none`; a value that
// is not text fails.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace tolvane {

enum class SessionModelMode { direct, picker, rebind, none };
enum class SessionEffortMode { command, thread, rebind, none };

namespace SessionModelModes {

SessionModelMode modelMode(const QString& text);
SessionEffortMode effortMode(const QString& text);
QString toString(SessionModelMode mode);
QString toString(SessionEffortMode mode);
/// Throws `JsonError` when `value` is not text.
SessionModelMode decodeModelMode(const QJsonValue& value, const QString& path);
SessionEffortMode decodeEffortMode(const QJsonValue& value, const QString& path);

} // namespace SessionModelModes
} // namespace tolvane
