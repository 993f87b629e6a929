#pragma once
// The type of a session: a main session, a worker started by one, or an
// automation run. Wire texts are exact and case-sensitive.

#include "TolvaneKit/core/Json.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class SessionType { main, worker, automation };

inline size_t qHash(SessionType type, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

namespace SessionTypes {

/// "Main", "Worker", "Automation".
QString toString(SessionType type);
/// The type of an exact raw text, none for any other text.
std::optional<SessionType> fromString(const QString& raw);
/// `main`, `worker`, `automation`.
QList<SessionType> allCases();

/// Strict: a value that is not one of the three texts fails.
SessionType decode(const QJsonValue& value, const QString& path);
/// For records that carry a type: absent, null or anything that does not
/// decode gives none; never fails.
std::optional<SessionType> tolerant(const json::ObjectReader& reader, QStringView key);
/// Node form of `tolerant` (see core/JsonNodes.h): a text naming a type
/// gives it, anything else none.
template <class Node> std::optional<SessionType> lenient(Node& node)
{
    if (const std::optional<QString> text = node.lenientText()) return fromString(*text);
    return std::nullopt;
}
/// Optional and strict: absent or null gives none; a present value that does
/// not decode fails.
std::optional<SessionType> optional(const json::ObjectReader& reader, QStringView key);

} // namespace SessionTypes
} // namespace tolvane
