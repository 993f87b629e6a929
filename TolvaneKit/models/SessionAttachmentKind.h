#pragma once
// The kind of a picture attachment: a photo or a screenshot.

#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class SessionAttachmentKind { photo, screenshot };

/// "photo" or "screenshot".
QString toString(SessionAttachmentKind kind);
/// Exactly "photo" or "screenshot"; any other text gives no kind.
std::optional<SessionAttachmentKind> sessionAttachmentKindFromString(const QString& text);

} // namespace tolvane
