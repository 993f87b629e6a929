/*
 * Sorts a failed answer into one of three cases and translates that case into a message, a code or
 * an APIError. The order of the tests in classify matters: sign-out comes first, then a missing
 * answer, then HTML, then the server's own JSON text, and the bare status last. The server's text
 * is kept for the server case alone; the other two use fixed texts.
 */
#include "TolvaneKit/networking/ServerFailure.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

const QString& ServerFailure::unavailableMessage()
{
    static const QString text = QStringLiteral("Tolvane is not answering. Your last view is kept.");
    return text;
}

const QString& ServerFailure::unavailableCode()
{
    static const QString text = QStringLiteral("server_unavailable");
    return text;
}

const QString& ServerFailure::signedOutMessage()
{
    static const QString text = QStringLiteral("You are signed out. Sign in again.");
    return text;
}

QString ServerFailure::message() const
{
    switch (m_case) {
    case Case::server: return m_text;
    case Case::unavailable: return unavailableMessage();
    case Case::signedOut: return signedOutMessage();
    }
    return QString();
}

std::optional<QString> ServerFailure::code() const
{
    switch (m_case) {
    case Case::server: return std::nullopt;
    case Case::unavailable: return unavailableCode();
    case Case::signedOut: return QStringLiteral("not_authenticated");
    }
    return std::nullopt;
}

APIError ServerFailure::apiError() const
{
    switch (m_case) {
    case Case::server: return APIError::transport(m_text);
    case Case::unavailable: return APIError::serverRestarting();
    case Case::signedOut: return APIError::notAuthenticated();
    }
    return APIError::serverRestarting();
}

ServerFailure ServerFailure::classify(qint64 status, const QByteArray& body, const std::optional<QString>& finalPath)
{
    // A final path of "/login" means signed out whatever the status, even 200, because a redirect
    // to the login page can end in success.
    if ((finalPath && *finalPath == QLatin1String("/login")) || status == 401) return signedOut();
    if (status == 0) return unavailable();
    // Looks at the first 2048 bytes only, so a large body is not decoded whole. HTML is tested
    // before the status, so a 404 with an HTML page reads as unavailable, not as a refusal.
    const QString head = QString::fromUtf8(body.left(2048)); // invalid sequences become U+FFFD
    if (APIError::containsHTMLMarker(head)) return unavailable();

    // The envelope {"error": text?, "message": text?}; a wrong type for either
    // field, or a body that is not an object, means no envelope at all.
    QString text;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError && doc.isObject()) {
        const QJsonObject o = doc.object();
        const QJsonValue error = o.value(QLatin1String("error"));
        const QJsonValue message = o.value(QLatin1String("message"));
        const auto fits = [](const QJsonValue& v) { return v.isUndefined() || v.isNull() || v.isString(); };
        if (fits(error) && fits(message)) {
            // A string `error` takes precedence over `message`.
            if (error.isString()) text = error.toString();
            else if (message.isString()) text = message.toString();
        }
    }
    // Text of nothing but white space counts as no text and falls through to the status.
    text = text.trimmed();
    if (!text.isEmpty()) return server(text);
    // Without text, 404 becomes "The server could not do that (code 404).", while 408, 429 and 500
    // upwards count as unavailable.
    if (status <= 499 && status != 408 && status != 429)
        return server(QStringLiteral("The server could not do that (code %1).").arg(status));
    return unavailable();
}

} // namespace tolvane
