/*
 * Turns caught exceptions and refused HTTP answers into one error value, and derives from it the
 * text shown to the owner and whether a retry makes sense. A raw answer goes through fromResponse,
 * which cuts and decodes the body, then fromStatus, which picks between a restarting server and a
 * plain HTTP failure. Caught errors go through from, which maps them by dynamic type. serverError
 * serves both sides: it decides whether a 502, 503 or 504 counts as a restart, and later supplies
 * the text of an httpStatus error.
 */
#include "TolvaneKit/networking/APIError.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/networking/transport/URLError.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

namespace tolvane {

APIError::APIError(Case kind, QString text, int status, QString detail)
    : m_case(kind)
    , m_text(std::move(text))
    , m_status(status)
    , m_detail(std::move(detail))
{
    // Built last, because errorDescription reads the four members set above. what() hands out a
    // pointer into these bytes, so they have to live in the object; operator== leaves them out
    // since they follow from the other members.
    m_what = errorDescription().toUtf8();
}

APIError APIError::badURL(QString path) { return APIError(Case::badURL, std::move(path), 0, {}); }
APIError APIError::httpStatus(int status, QString body) { return APIError(Case::httpStatus, {}, status, std::move(body)); }
APIError APIError::decoding(QString what, QString underlying)
{
    return APIError(Case::decoding, std::move(what), 0, std::move(underlying));
}
APIError APIError::transport(QString message) { return APIError(Case::transport, std::move(message), 0, {}); }
APIError APIError::notAuthenticated() { return APIError(Case::notAuthenticated, {}, 0, {}); }
APIError APIError::serverRestarting() { return APIError(Case::serverRestarting, {}, 0, {}); }
APIError APIError::cancelled() { return APIError(Case::cancelled, {}, 0, {}); }
APIError APIError::tooLarge(QString from) { return APIError(Case::tooLarge, std::move(from), 0, {}); }

const QString& APIError::restartingMessage()
{
    static const QString text = QStringLiteral("Tolvane is not answering. Your last view is kept.");
    return text;
}
const QString& APIError::timedOutMessage()
{
    static const QString text = QStringLiteral("The request timed out.");
    return text;
}
const QString& APIError::cannotConnectMessage()
{
    static const QString text = QStringLiteral("Could not connect to the server.");
    return text;
}
const QString& APIError::connectionLostMessage()
{
    static const QString text = QStringLiteral("The network connection was lost.");
    return text;
}

QString APIError::errorDescription() const
{
    switch (m_case) {
    case Case::badURL: return QStringLiteral("Bad URL: ") + m_text;
    case Case::httpStatus:
        // These three win over any message in the body: a 403 with {"error":"No access"} still
        // reads as signed out.
        if (m_status == 302 || m_status == 401 || m_status == 403)
            return QStringLiteral("Signed out by the server (HTTP %1). Sign out to sign in again.").arg(m_status);
        if (const auto message = serverError(m_detail)) return *message;
        // Reached only when the body has no usable message, so the server's own wording for a 413
        // wins over this size text.
        if (m_status == 413) return SessionAttachmentLimits::tooBigMessage(std::nullopt, SessionAttachmentLimits::chatBytes);
        return QStringLiteral("Server error (HTTP %1).").arg(m_status);
    case Case::decoding: return QStringLiteral("Unexpected response shape from ") + m_text + QLatin1Char('.');
    case Case::transport: return QStringLiteral("Network error: ") + m_text;
    case Case::notAuthenticated: return QStringLiteral("Your session has expired. Sign out to sign in again.");
    case Case::serverRestarting: return restartingMessage();
    case Case::cancelled: return QStringLiteral("Cancelled.");
    case Case::tooLarge: return QStringLiteral("The answer from ") + m_text + QStringLiteral(" was too large.");
    }
    return QString();
}

bool APIError::isRetryable() const
{
    switch (m_case) {
    case Case::httpStatus:
        return m_status == 408 || m_status == 429 || m_status == 502 || m_status == 503 || m_status == 504;
    case Case::transport:
    case Case::serverRestarting: return true;
    default: return false;
    }
}

APIError APIError::from(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const APIError*>(&error)) return *api;
    if (dynamic_cast<const CancelledError*>(&error)) return cancelled();
    if (const auto* u = dynamic_cast<const URLError*>(&error)) {
        // A cancelled transfer becomes the same case as CancelledError, so callers test one kind,
        // and that case is not retryable.
        switch (u->code()) {
        case URLError::cancelled: return cancelled();
        case URLError::timedOut: return transport(timedOutMessage());
        case URLError::cannotConnectToHost: return transport(cannotConnectMessage());
        case URLError::networkConnectionLost: return transport(connectionLostMessage());
        case URLError::dataLengthExceedsMaximum: return tooLarge();
        default: return transport(u->localizedDescription());
        }
    }
    // JSON failures become transport rather than decoding here, so isRetryable answers true for
    // them.
    if (const auto* j = dynamic_cast<const JsonError*>(&error)) return transport(j->text());
    return transport(QString::fromUtf8(error.what()));
}

APIError APIError::from(std::exception_ptr error)
{
    try {
        // A null pointer skips the rethrow and, like a thrown value not derived from
        // std::exception, ends at the unknown-error text.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return from(e);
    } catch (...) {
    }
    return transport(QStringLiteral("Unknown error."));
}

bool APIError::containsHTMLMarker(const QString& text)
{
    // The word boundary keeps longer names out: "<head>" matches, "<header>" does not. Closing
    // tags do not match either, as the name must follow "<" directly.
    static const QRegularExpression marker(QStringLiteral(R"(<(?:!doctype|html|head|body|title|meta|script)\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return marker.match(text).hasMatch();
}

bool APIError::isRestart(int status, const QString& body)
{
    // HTML counts as a restart whatever the status, even 404. Without HTML, a 503 with
    // {"error":"Busy"} stays an httpStatus, while a 503 with an empty body is a restart.
    if (containsHTMLMarker(body)) return true;
    return (status == 502 || status == 503 || status == 504) && !serverError(body);
}

APIError APIError::fromStatus(int status, const QString& body)
{
    if (isRestart(status, body)) return serverRestarting();
    return httpStatus(status, body);
}

APIError APIError::fromResponse(int status, const QByteArray& body)
{
    return fromStatus(status, errorBodyText(body));
}

std::optional<QString> APIError::serverError(const QString& body)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    std::optional<QString> message;
    if (object.value(QLatin1String("message")).isString()) message = object.value(QLatin1String("message")).toString();
    std::optional<QString> error;
    const QJsonValue errorValue = object.value(QLatin1String("error"));
    if (errorValue.isString()) {
        error = errorValue.toString();
    } else if (errorValue.isObject()) {
        const QJsonValue nested = errorValue.toObject().value(QLatin1String("message"));
        if (nested.isString()) error = nested.toString();
    }
    // A text under "error" wins even if blank, in which case the result is nothing and "message"
    // is not tried. For example {"error":{"message":" Busy "},"message":"x"} gives "Busy".
    const std::optional<QString> chosen = error ? error : message;
    if (!chosen) return std::nullopt;
    const QString trimmed = chosen->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

QString APIError::errorBodyText(const QByteArray& body, qsizetype limit)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs on the conversion to QString, so hasError has a meaning only after this
    // line.
    QString text = decoder.decode(body.left(limit));
    if (decoder.hasError()) return QString();
    return text;
}

} // namespace tolvane
