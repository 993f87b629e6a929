#pragma once
// Where the recent output of a session came from.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class SessionTailSource { pane, transcript, none };

namespace SessionTailSources {
/// "pane", "transcript", "none".
QString toString(SessionTailSource source);
/// Exact raw value, otherwise none.
std::optional<SessionTailSource> fromString(const QString& raw);
/// "Live pane", "Saved history snapshot — not a live screen", "No output".
QString displayName(SessionTailSource source);
/// Strict: any other value fails.
SessionTailSource decode(const QJsonValue& value, const QString& path);
} // namespace SessionTailSources

} // namespace tolvane
