#pragma once
// The report of "/api/home/connection-diagnostics": the saved evidence (GET)
// or a fresh test of every machine (POST), in one form. Read only.

#include "TolvaneKit/models/machines/RemoteConnectionDiagnostic.h"

namespace tolvane {

struct RemoteConnectionDiagnosticsResponse {
    bool ok = false;
    /// When the server produced the report, its text unparsed.
    QString generatedAt;
    /// One entry per remote machine in server order; an entry that does not
    /// read is left out.
    QList<RemoteConnectionDiagnostic> machines;
    std::optional<QString> note;

    /// "ok" and "generatedAt" required; "machines" a lenient list (missing or
    /// null is empty, a non-list fails the report).
    static RemoteConnectionDiagnosticsResponse fromJson(const QJsonValue& value, const QString& path);
};

} // namespace tolvane
