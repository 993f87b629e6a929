#pragma once
// The kind of a session: the owner's main session, a worker, or automation.

#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class SessionType { main, worker, automation };

namespace SessionTypes {

inline QString toString(SessionType type)
{
    switch (type) {
    case SessionType::main: return QStringLiteral("main");
    case SessionType::worker: return QStringLiteral("worker");
    case SessionType::automation: return QStringLiteral("automation");
    }
    return QString();
}

inline std::optional<SessionType> fromString(const QString& raw)
{
    for (SessionType t : {SessionType::main, SessionType::worker, SessionType::automation})
        if (toString(t) == raw) return t;
    return std::nullopt;
}

} // namespace SessionTypes

} // namespace tolvane
