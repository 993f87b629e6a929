#pragma once
// The organisation actions one request applies to one session.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class SessionOrganizationAction { pin, unpin, classify, archive, reviewArchive, restore };

namespace SessionOrganizationActions {
/// "pin", "unpin", "classify", "archive", "review-archive", "restore".
QString toString(SessionOrganizationAction action);
/// Exact wire value, otherwise none.
std::optional<SessionOrganizationAction> fromString(const QString& raw);
/// Strict: any other value fails.
SessionOrganizationAction decode(const QJsonValue& value, const QString& path);
} // namespace SessionOrganizationActions

} // namespace tolvane
