/*
 * Parses the request body as JSON anew on each call; an empty or malformed body, or a bare scalar
 * where the parser lets one through, comes back undefined.
 */
#include "homesim/SimRequest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>

namespace tolvane::homesim {

QJsonValue SimRequest::json() const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) return QJsonValue(QJsonValue::Undefined);
    if (doc.isObject()) return doc.object();
    if (doc.isArray()) return doc.array();
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace tolvane::homesim
