/*
 * Fetches the Junie model list of one machine and turns an unusable answer into a readable
 * refusal. `index` copies the client into the coroutine `junieIndex`, so the task does not depend
 * on the API object.
 */
#include "TolvaneKit/networking/sessionmodels/JunieModelAPI.h"

#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

namespace tolvane {

namespace {

QCoro::Task<JunieModelCatalog> junieIndex(APIClient client, MachineID machine)
{
    const Endpoint endpoint = Endpoint::junieModels(machine);
    QCoro::Task<JunieModelCatalog> get = client.get<JunieModelCatalog>(endpoint);
    JunieModelCatalog catalog = co_await std::move(get);
    // An answer with "ok" true and an empty list is refused too, so callers receive at least one
    // model.
    if (catalog.ok && !catalog.models.isEmpty()) co_return catalog;
    // The raw key is the fallback for a machine without a registry row.
    QString name = machine.rawValue;
    if (const std::optional<MachineRow> row = MachineRegistrySnapshot::row(machine)) name = row->name;
    const APIError refusal = APIError::transport(JunieModelAPI::unavailableMessage(name));
    throw refusal;
}

} // namespace

QCoro::Task<JunieModelCatalog> JunieModelAPI::index(MachineID machine) const
{
    return junieIndex(m_client, std::move(machine));
}

QString JunieModelAPI::unavailableMessage(const QString& machineName)
{
    return QStringLiteral("Junie models are unavailable on ") + machineName +
           QStringLiteral(". Refresh the model list and try again.");
}

} // namespace tolvane
