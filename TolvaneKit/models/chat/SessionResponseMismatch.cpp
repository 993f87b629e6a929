/*
 * Puts only the route into what() and the user text, never the detail.
 */
#include "TolvaneKit/models/chat/SessionResponseMismatch.h"

namespace tolvane {

// The base is built first, so route is read before m_route moves from it.
SessionResponseMismatch::SessionResponseMismatch(QString route, QString detail)
    : std::runtime_error((QStringLiteral("Unexpected response shape from ") + route + QLatin1Char('.')).toStdString())
    , m_route(std::move(route))
    , m_detail(std::move(detail))
{
}

QString SessionResponseMismatch::userText() const
{
    return QStringLiteral("Unexpected response shape from ") + m_route + QLatin1Char('.');
}

} // namespace tolvane
