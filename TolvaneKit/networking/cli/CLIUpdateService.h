#pragma once
// Fleet CLI update runs on the home server: start one (everything, or some
// CLIs on some machines), read its state, and read the newest published
// version of every CLI. Holds nothing but a client; copies are alike.

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/cli/CLILatestVersionsResponse.h"
#include "TolvaneKit/models/cli/CLIUpdateOperation.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

namespace tolvane {

/// Body of a targeted start: "machines", "clis", "installMissing", each only
/// when present (never null).
struct CLIUpdateRequestBody {
    std::optional<QStringList> machines;
    std::optional<QStringList> clis;
    std::optional<bool> installMissing;

    /// Empty lists and false are left out, so the empty call is "{}".
    static CLIUpdateRequestBody make(const QStringList& machines, const QStringList& clis, bool installMissing);
    json::ObjectWriter toWriter() const;
    QByteArray toJsonBytes() const { return toWriter().toOrderedBytes(); }
    friend bool operator==(const CLIUpdateRequestBody&, const CLIUpdateRequestBody&) = default;
};

class CLIUpdateService {
public:
    explicit CLIUpdateService(APIClient client) : m_client(std::move(client)) {}

    /// POST "{}" to "/api/home/update"; the answer's operation.
    QCoro::Task<CLIUpdateOperation> start(CancellationToken token = CancellationToken::none()) const;
    /// POST the targeted body to "/api/home/update"; the answer's operation.
    QCoro::Task<CLIUpdateOperation> start(QStringList machines, QStringList clis, bool installMissing,
                                          CancellationToken token = CancellationToken::none()) const;
    /// GET "/api/home/update?id="; the answer's operation.
    QCoro::Task<CLIUpdateOperation> status(QString id, CancellationToken token = CancellationToken::none()) const;
    /// GET "/api/home/harnesses/latest"; the whole answer ("ok" is not read).
    QCoro::Task<CLILatestVersionsResponse> latestVersions(CancellationToken token = CancellationToken::none()) const;

private:
    APIClient m_client;
};

} // namespace tolvane
