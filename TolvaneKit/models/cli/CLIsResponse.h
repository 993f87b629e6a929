#pragma once
// Answer of "/api/home/clis?machine=<key>": the CLIs of one machine.

#include "TolvaneKit/models/cli/CLIInfo.h"

namespace tolvane {

struct CLIsResponse {
    bool ok = false;
    QList<CLIInfo> clis;
    /// The server is still reading the machine's installed CLIs.
    bool pending = false;

    /// Strict: "ok" and "clis" required, one bad entry fails the answer;
    /// "pending" absent or null gives false.
    static CLIsResponse fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;

    friend bool operator==(const CLIsResponse&, const CLIsResponse&) = default;
};

} // namespace tolvane
