/*
 * Maps session types to their wire texts and back through one name table, and offers three ways to
 * read a type from JSON that differ in how they treat bad input: decode fails, tolerant gives
 * none, and optional fails only when a value is present.
 */
#include "TolvaneKit/models/organizer/SessionType.h"

#include "TolvaneKit/core/EnumNames.h"

namespace tolvane::SessionTypes {

namespace {

// The table length is fixed at 3; a new type needs a row here, a new length and a mention in the
// message of decode.
constexpr EnumNames::Table<SessionType, 3> kSessionTypeNames{{{SessionType::main, u"Main"},
                                                               {SessionType::worker, u"Worker"},
                                                               {SessionType::automation, u"Automation"}}};

} // namespace

QString toString(SessionType type)
{
    return EnumNames::nameOf(kSessionTypeNames, type);
}

std::optional<SessionType> fromString(const QString& raw)
{
    return EnumNames::parse(kSessionTypeNames, raw);
}

QList<SessionType> allCases()
{
    return EnumNames::casesOf(kSessionTypeNames);
}

SessionType decode(const QJsonValue& value, const QString& path)
{
    const std::optional<SessionType> type = fromString(json::decodeString(value, path));
    if (!type) json::fail(path, QStringLiteral("expected \"Main\", \"Worker\" or \"Automation\""));
    return *type;
}

std::optional<SessionType> tolerant(const json::ObjectReader& reader, QStringView key)
{
    const QJsonValue v = reader.raw(key);
    if (!v.isString()) return std::nullopt;
    return fromString(v.toString());
}

std::optional<SessionType> optional(const json::ObjectReader& reader, QStringView key)
{
    if (!reader.has(key)) return std::nullopt;
    return decode(reader.raw(key), reader.pathOf(key));
}

} // namespace tolvane::SessionTypes
