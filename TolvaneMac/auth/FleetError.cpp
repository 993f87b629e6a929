/*
 * Builds the error value of the hand-built server calls: each factory fixes the case and its
 * fields, and one shared function words them, so what() and errorDescription() give the same text.
 */
#include "TolvaneMac/auth/FleetError.h"

namespace tolvane {

namespace {
QString describe(FleetError::Case kind, int status, const QString& body)
{
    if (kind == FleetError::Case::noToken) return QStringLiteral("Sign in to Tolvane to continue.");
    if (kind == FleetError::Case::untrustedFile) return body;
    // Appending the body after arg() has run keeps any "%1" inside it literal; 404 with "gone"
    // reads "fleet API 404: gone".
    return QStringLiteral("fleet API %1: ").arg(status) + body;
}
} // namespace

// The base class is initialised first, so its text is built before `body` is moved into the
// member.
FleetError::FleetError(Case kind, int status, QString body)
    : std::runtime_error(describe(kind, status, body).toStdString())
    , m_case(kind)
    , m_status(status)
    , m_body(std::move(body))
{
}

FleetError FleetError::http(int status, QString body)
{
    return FleetError(Case::http, status, std::move(body));
}

FleetError FleetError::noToken()
{
    return FleetError(Case::noToken, 0, {});
}

FleetError FleetError::untrustedFile(QString notice)
{
    return FleetError(Case::untrustedFile, 0, std::move(notice));
}

QString FleetError::errorDescription() const
{
    return describe(m_case, m_status, m_body);
}

} // namespace tolvane
