/*
 * Reads and writes the owner's name and icon for one machine; the icon id is taken as it comes,
 * without a check against the catalogue.
 */
#include "TolvaneKit/models/machines/MachineDisplay.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

MachineDisplay MachineDisplay::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return MachineDisplay{r.required<QString>(u"name"), r.required<QString>(u"icon")};
}

QJsonObject MachineDisplay::toJson() const
{
    return json::ObjectWriter().set(QStringLiteral("name"), name).set(QStringLiteral("icon"), icon).toObject();
}

} // namespace tolvane
