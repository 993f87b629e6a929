#pragma once
// The models the Junie CLI offers on one machine. A plain value over one
// APIClient, one GET per call, no state kept between calls.

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/cli/JunieModelCatalog.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class JunieModelAPI {
public:
    explicit JunieModelAPI(APIClient client) : m_client(std::move(client)) {}

    /// GET "/api/home/harnesses/junie-models?machine=<escaped key>". A request
    /// failure is thrown as the client throws it; an answer with "ok" false or
    /// no model throws `APIError::transport(unavailableMessage(name))`, the
    /// name from the machine registry (the raw key when it has no row).
    QCoro::Task<JunieModelCatalog> index(MachineID machine) const;

    /// "Junie models are unavailable on <name>. Refresh the model list and try again."
    static QString unavailableMessage(const QString& machineName);

private:
    APIClient m_client;
};

} // namespace tolvane
