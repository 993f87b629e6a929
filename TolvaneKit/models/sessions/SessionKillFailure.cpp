/*
 * Turns the server's answer to a refused kill into an exception that carries the status, the
 * decoded answer and a ready-made message.
 */
#include "TolvaneKit/models/sessions/SessionKillFailure.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

// Members are initialized in declaration order, so m_response must stay declared before m_what:
// errorDescription reads it while m_what is being built.
SessionKillFailure::SessionKillFailure(int statusCode, SessionKillResponse response)
    : m_statusCode(statusCode)
    , m_response(std::move(response))
    , m_what(errorDescription().toStdString())
{
}

QString SessionKillFailure::errorDescription() const
{
    QString text = m_response.error ? *m_response.error : QStringLiteral("The session could not be killed.");
    if (m_response.code && !m_response.code->isEmpty())
        text += QStringLiteral(" (") + *m_response.code + QLatin1Char(')');
    return text;
}

void SessionKillFailure::throwIfRefused(int statusCode, const SessionKillResponse& response)
{
    if (statusCode < 200 || statusCode > 299 || !response.ok) throw SessionKillFailure(statusCode, response);
}

// Does not look at whether statusCode is a refusal, so callers must have judged it first.
std::optional<SessionKillFailure> SessionKillFailure::fromRefusedBody(int statusCode, const QByteArray& body)
{
    try {
        return SessionKillFailure(statusCode, SessionKillResponse::fromJson(json::parse(body), QString()));
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace tolvane
