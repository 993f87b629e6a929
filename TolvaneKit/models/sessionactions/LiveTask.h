#pragma once
// A live task: the server starts a new live session of a CLI on one machine
// and delivers the task text into it as its first prompt
// ("/api/home/assign-live"). The reply is strict: no defaults, no fallbacks.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct LiveTaskRequest {
    MachineID machine;
    CLIKind cli;
    QString prompt;
    /// Left out of the body entirely when absent.
    std::optional<QString> dir;

    /// "machine", "cli", "prompt" and, when present, "dir", in that order.
    QByteArray toJsonBytes() const;
    bool operator==(const LiveTaskRequest&) const = default;
};

/// The session the server started.
struct LiveTaskSession {
    MachineID machine;
    CLIKind cli;
    QString id;
    std::optional<QString> title;

    /// "machine", "cli" and "id" required text; "title" optional text.
    static LiveTaskSession fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const LiveTaskSession&) const = default;
};

/// The delivery receipt of the first prompt.
struct LiveTaskReceipt {
    /// "delivered" when the task text reached the new session.
    QString status;
    /// Wire key "clientEventId"; carried, not read.
    QString clientEventID;

    static LiveTaskReceipt fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const LiveTaskReceipt&) const = default;
};

struct LiveTaskResponse {
    bool ok = false;
    LiveTaskSession session;
    LiveTaskReceipt receipt;

    /// "ok", "session" and "receipt" all required.
    static LiveTaskResponse fromJson(const QJsonValue& value, const QString& path);

    /// The start counts only when `ok` is true and the receipt status is
    /// exactly "delivered"; anything else is a failed start, even though the
    /// server may have created a session.
    bool isDeliveryConfirmed() const { return ok && receipt.status == QLatin1String("delivered"); }

    bool operator==(const LiveTaskResponse&) const = default;
};

} // namespace tolvane
