#pragma once
// Answer of POST "/api/home/update" and GET "/api/home/update?id=<id>".

#include "TolvaneKit/models/cli/CLIUpdateOperation.h"

namespace tolvane {

struct CLIUpdateOperationResponse {
    bool ok = false;
    CLIUpdateOperation operation;

    /// Strict: "ok" and "operation" required.
    static CLIUpdateOperationResponse fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;

    friend bool operator==(const CLIUpdateOperationResponse&, const CLIUpdateOperationResponse&) = default;
};

} // namespace tolvane
