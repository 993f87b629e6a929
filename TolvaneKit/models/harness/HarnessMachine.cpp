#include "TolvaneKit/models/harness/HarnessMachine.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QHashFunctions>

namespace tolvane {

HarnessMachine HarnessMachine::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"key"), r.required<QString>(u"label")};
}

QList<HarnessMachine> HarnessMachine::fallback(const QStringList& orderedIDs,
                                               const std::function<std::optional<QString>(const QString&)>& rowName)
{
    QList<HarnessMachine> out;
    out.reserve(orderedIDs.size());
    for (const QString& id : orderedIDs) {
        const std::optional<QString> name = rowName ? rowName(id) : std::nullopt;
        out.append({id, name.value_or(id)});
    }
    return out;
}

size_t qHash(const HarnessMachine& machine, size_t seed)
{
    return qHashMulti(seed, machine.key, machine.label);
}

} // namespace tolvane
