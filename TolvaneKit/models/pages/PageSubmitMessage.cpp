/*
 * Checks a page's message that answers were saved and derives the title and text to show, giving
 * no value for a wrong event or page id but a fallback for a missing title.
 */
#include "TolvaneKit/models/pages/PageSubmitMessage.h"

#include "TolvaneKit/models/pages/PageScriptText.h"

#include <QtCore/QJsonObject>

namespace tolvane::PageSubmitMessage {

std::optional<QString> sessionTitle(const QJsonValue& body, const QString& pageId)
{
    if (!body.isObject()) return std::nullopt;
    const QJsonObject object = body.toObject();
    const QJsonValue event = object.value(QStringLiteral("event"));
    if (!event.isString() || event.toString() != QLatin1String("submitted")) return std::nullopt;
    const QJsonValue page = object.value(QStringLiteral("pageId"));
    if (!page.isString() || page.toString() != pageId) return std::nullopt;
    const QJsonValue title = object.value(QStringLiteral("sessionTitle"));
    // An absent, non-text or blank title becomes empty here. Trimming also comes before the cut,
    // so outer spaces do not use up the 120.
    const QString trimmed = title.isString() ? title.toString().trimmed() : QString();
    if (trimmed.isEmpty()) return QStringLiteral("your session");
    return PageScriptText::prefixCharacters(trimmed, 120);
}

QString toastText(const QString& title)
{
    return QStringLiteral("Answers saved for ") + title;
}

} // namespace tolvane::PageSubmitMessage
