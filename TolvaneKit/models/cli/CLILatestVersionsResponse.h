#pragma once
// Answer of GET "/api/home/harnesses/latest": the newest published version of
// every CLI kind.

#include "TolvaneKit/models/cli/CLILatestEntry.h"

#include <QtCore/QMap>

namespace tolvane {

struct CLILatestVersionsResponse {
    std::optional<bool> ok;
    /// CLI key (`CLIKind::rawValue`) -> entry; raw text so keys stay ordered
    /// JSON member names and unknown kinds survive.
    QMap<QString, CLILatestEntry> clis;

    /// Strict types; a missing "clis" is an empty map; one bad entry fails
    /// the whole answer.
    static CLILatestVersionsResponse fromJson(const QJsonValue& value, const QString& path = {});

    friend bool operator==(const CLILatestVersionsResponse&, const CLILatestVersionsResponse&) = default;
};

} // namespace tolvane
