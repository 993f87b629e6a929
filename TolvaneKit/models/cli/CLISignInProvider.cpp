/*
 * Decodes a sign-in provider from JSON and hashes it.
 */
#include "TolvaneKit/models/cli/CLISignInProvider.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QHashFunctions>

namespace tolvane {

CLISignInProvider CLISignInProvider::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"id"), r.required<QString>(u"label")};
}

// Covers the same two fields as operator==, so equal providers hash alike, as Qt's hash containers
// need.
size_t qHash(const CLISignInProvider& provider, size_t seed)
{
    return qHashMulti(seed, provider.id, provider.label);
}

} // namespace tolvane
