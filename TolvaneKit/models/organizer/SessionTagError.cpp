/*
 * Turns a refused answer into an exception: the shared classification supplies the text and a
 * default code, which the body's own code may then replace.
 */
#include "TolvaneKit/models/organizer/SessionTagError.h"

#include "TolvaneKit/networking/ServerFailure.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

// The UTF-8 copy is made from the member, since the parameter has been moved from by then; this
// relies on m_message being declared before m_what.
SessionTagError::SessionTagError(QString message, std::optional<QString> code, int status)
    : m_message(std::move(message))
    , m_code(std::move(code))
    , m_status(status)
    , m_what(m_message.toUtf8())
{
}

SessionTagError SessionTagError::from(int status, const QByteArray& body)
{
    const ServerFailure failure = ServerFailure::classify(status, body, std::nullopt);
    std::optional<QString> code = failure.code();
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError && doc.isObject()) {
        const QJsonObject o = doc.object();
        const QJsonValue error = o.value(QLatin1String("error"));
        const QJsonValue bodyCode = o.value(QLatin1String("code"));
        const auto textOrAbsent = [](const QJsonValue& v) { return v.isUndefined() || v.isNull() || v.isString(); };
        // A body with a numeric "error" keeps the default code, even when its "code" is a text.
        if (textOrAbsent(error) && textOrAbsent(bodyCode) && bodyCode.isString()) code = bodyCode.toString();
    }
    return SessionTagError(failure.message(), std::move(code), status);
}

} // namespace tolvane
