/*
 * Maps the two session kinds to and from their wire texts with one name table, which also supplies
 * the list of cases. Display names are separate texts for people and are not accepted when
 * parsing.
 */
#include "TolvaneKit/models/organizer/SessionOrganizationKind.h"

#include "TolvaneKit/core/EnumNames.h"
#include "TolvaneKit/core/Json.h"

namespace tolvane::SessionOrganizationKinds {

namespace {

constexpr EnumNames::Table<SessionOrganizationKind, 2> kOrganizationKindNames{
    {{SessionOrganizationKind::agent, u"agent"}, {SessionOrganizationKind::conversation, u"conversation"}}};

} // namespace

QString toString(SessionOrganizationKind kind)
{
    return EnumNames::nameOf(kOrganizationKindNames, kind);
}

std::optional<SessionOrganizationKind> fromString(const QString& raw)
{
    return EnumNames::parse(kOrganizationKindNames, raw);
}

QString displayName(SessionOrganizationKind kind)
{
    // Everything but an agent reads as a conversation, so a third kind would need a branch of its
    // own here.
    return kind == SessionOrganizationKind::agent ? QStringLiteral("Agent") : QStringLiteral("Conversation");
}

QList<SessionOrganizationKind> allCases()
{
    return EnumNames::casesOf(kOrganizationKindNames);
}

SessionOrganizationKind decode(const QJsonValue& value, const QString& path)
{
    const std::optional<SessionOrganizationKind> kind = fromString(json::decodeString(value, path));
    // The text names both accepted values, so it has to change together with the table.
    if (!kind) json::fail(path, QStringLiteral("expected \"agent\" or \"conversation\""));
    return *kind;
}

} // namespace tolvane::SessionOrganizationKinds
