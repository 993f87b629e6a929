/*
 * Reads, writes and hashes one model option; the hash covers the same two members that equality
 * compares.
 */
#include "TolvaneKit/models/cli/JunieModelOption.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QHashFunctions>

namespace tolvane {

JunieModelOption JunieModelOption::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Filled by position: both members are QString, so swapped reads would still compile.
    return {r.required<QString>(u"id"), r.required<QString>(u"name")};
}

QJsonObject JunieModelOption::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

size_t qHash(const JunieModelOption& option, size_t seed)
{
    return qHashMulti(seed, option.id, option.name);
}

} // namespace tolvane
