#pragma once
// Fleet CLI update runs on the home server: start one and read its state.

#include "TolvaneKit/models/cli/CLIUpdateOperation.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class CLIUpdateService {
public:
    explicit CLIUpdateService(APIClient client) : m_client(std::move(client)) {}

    /// POST "{}" to "/api/home/update"; the answer's operation.
    QCoro::Task<CLIUpdateOperation> start(CancellationToken token = CancellationToken::none()) const;
    /// GET "/api/home/update?id="; the answer's operation.
    QCoro::Task<CLIUpdateOperation> status(QString id, CancellationToken token = CancellationToken::none()) const;

private:
    APIClient m_client;
};

} // namespace tolvane
