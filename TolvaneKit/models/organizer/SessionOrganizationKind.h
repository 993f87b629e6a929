#pragma once
// How a session is classified: an agent or a conversation.

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class SessionOrganizationKind { agent, conversation };

namespace SessionOrganizationKinds {
/// "agent", "conversation".
QString toString(SessionOrganizationKind kind);
/// Exact wire value, otherwise none.
std::optional<SessionOrganizationKind> fromString(const QString& raw);
/// "Agent", "Conversation".
QString displayName(SessionOrganizationKind kind);
QList<SessionOrganizationKind> allCases();
/// Strict: any other value fails.
SessionOrganizationKind decode(const QJsonValue& value, const QString& path);
} // namespace SessionOrganizationKinds

} // namespace tolvane
