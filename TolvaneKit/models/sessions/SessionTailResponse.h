#pragma once
// The server's report of the recent output of one session (GET "/api/home/tail").
//
// Answer shape: {"ok": bool, "machine": text, "cli": text, "id": text,
// "source": "pane"|"transcript"|"none", "idleSec"?: whole number,
// "tail": text, "observedAt": text}.

#include "TolvaneKit/models/sessions/SessionKeys.h"
#include "TolvaneKit/models/sessions/SessionTailSource.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionTailResponse {
    bool ok = false;
    MachineID machine;
    CLIKind cli;
    QString id;
    SessionTailSource source = SessionTailSource::none;
    std::optional<qint64> idleSec;
    QString tail;
    /// As sent, not parsed.
    QString observedAt;

    /// Strict: every key but "idleSec" required with its type; "idleSec" may
    /// be missing or null, else a whole number. A non-text machine gives the
    /// empty key.
    static SessionTailResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
};

} // namespace tolvane
