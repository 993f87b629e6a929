#include "TolvaneKit/models/organizer/SessionOrganizationKind.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane::SessionOrganizationKinds {

QString toString(SessionOrganizationKind kind)
{
    return kind == SessionOrganizationKind::agent ? QStringLiteral("agent") : QStringLiteral("conversation");
}

std::optional<SessionOrganizationKind> fromString(const QString& raw)
{
    for (const SessionOrganizationKind k : allCases())
        if (raw == toString(k)) return k;
    return std::nullopt;
}

QString displayName(SessionOrganizationKind kind)
{
    return kind == SessionOrganizationKind::agent ? QStringLiteral("Agent") : QStringLiteral("Conversation");
}

QList<SessionOrganizationKind> allCases()
{
    return {SessionOrganizationKind::agent, SessionOrganizationKind::conversation};
}

SessionOrganizationKind decode(const QJsonValue& value, const QString& path)
{
    const std::optional<SessionOrganizationKind> kind = fromString(json::decodeString(value, path));
    if (!kind) json::fail(path, QStringLiteral("expected \"agent\" or \"conversation\""));
    return *kind;
}

} // namespace tolvane::SessionOrganizationKinds
