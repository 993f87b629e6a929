#include "TolvaneKit/models/sessions/SessionKillFailure.h"

namespace tolvane {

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

} // namespace tolvane
