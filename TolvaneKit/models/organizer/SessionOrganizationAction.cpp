/*
 * Converts organisation actions to and from their wire texts through one table, so both directions
 * share the same spelling. Strict decoding demands a JSON string first, then looks it up exactly,
 * and reports a mismatch at the caller's path.
 */
#include "TolvaneKit/models/organizer/SessionOrganizationAction.h"

#include "TolvaneKit/core/Json.h"

#include <array>
#include <utility>

namespace tolvane::SessionOrganizationActions {

namespace {
constexpr std::array<std::pair<SessionOrganizationAction, const char*>, 6> kWire{{
    {SessionOrganizationAction::pin, "pin"},
    {SessionOrganizationAction::unpin, "unpin"},
    {SessionOrganizationAction::classify, "classify"},
    {SessionOrganizationAction::archive, "archive"},
    {SessionOrganizationAction::reviewArchive, "review-archive"},
    {SessionOrganizationAction::restore, "restore"},
}};
} // namespace

QString toString(SessionOrganizationAction action)
{
    for (const auto& [value, text] : kWire)
        if (value == action) return QString::fromLatin1(text);
    // Reached only by a value that has no row in the table, so an action added to the enum needs a
    // row there too.
    return {};
}

std::optional<SessionOrganizationAction> fromString(const QString& raw)
{
    for (const auto& [value, text] : kWire)
        if (raw == QLatin1String(text)) return value;
    return std::nullopt;
}

SessionOrganizationAction decode(const QJsonValue& value, const QString& path)
{
    const QString raw = json::decodeString(value, path);
    if (const auto action = fromString(raw)) return *action;
    // The function ends here without a return value, so it relies on `fail` not coming back.
    json::fail(path, QStringLiteral("unknown organisation action \"%1\"").arg(raw));
}

} // namespace tolvane::SessionOrganizationActions
