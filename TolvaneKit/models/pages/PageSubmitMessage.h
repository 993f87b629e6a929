#pragma once
// The "tnPage" message a page posts once it has saved the owner's answers:
// {"event": "submitted", "pageId": <the viewer's page>, "sessionTitle": text}.
// Pure.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane::PageSubmitMessage {

inline const QString handlerName = QStringLiteral("tnPage");

/// The title to show ("your session" when blank; at most 120 characters),
/// or none when the message breaks the format.
std::optional<QString> sessionTitle(const QJsonValue& body, const QString& pageId);
/// "Answers saved for " + title.
QString toastText(const QString& title);

} // namespace tolvane::PageSubmitMessage
