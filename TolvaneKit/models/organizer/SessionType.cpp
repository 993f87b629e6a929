#include "TolvaneKit/models/organizer/SessionType.h"

namespace tolvane::SessionTypes {

QString toString(SessionType type)
{
    switch (type) {
    case SessionType::main: return QStringLiteral("Main");
    case SessionType::worker: return QStringLiteral("Worker");
    case SessionType::automation: return QStringLiteral("Automation");
    }
    return QStringLiteral("Main");
}

std::optional<SessionType> fromString(const QString& raw)
{
    for (const SessionType t : allCases())
        if (raw == toString(t)) return t;
    return std::nullopt;
}

QList<SessionType> allCases()
{
    return {SessionType::main, SessionType::worker, SessionType::automation};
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
