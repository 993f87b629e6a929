/*
 * Decodes the signed-out answer in two layers: the outer decoder reads the list, and each element
 * passes through the entry decoder, which insists on its three texts.
 */
#include "TolvaneKit/models/cli/CLISignedOutList.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

CLISignedOutList::Entry CLISignedOutList::Entry::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"machine"), r.required<QString>(u"cli"), r.required<QString>(u"label")};
}

CLISignedOutList CLISignedOutList::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.value<QList<Entry>>(u"signedOut", {})};
}

} // namespace tolvane
