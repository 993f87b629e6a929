#pragma once
// One switch job as the server reports it: the answer of the apply and status
// routes and the catalogue's "switch". Only "ok" can fail the record (a
// present "ok" that is not a flag); every other field that cannot be read is
// left without a value. Note the key "effort" for `effortLevel`.

#include "TolvaneKit/models/sessionmodels/SessionModelMode.h"
#include "TolvaneKit/models/sessionmodels/SessionModelRef.h"

#include <optional>

namespace tolvane {

struct SessionModelApplyResponse {
    bool ok = false;
    std::optional<SessionModelMode> mode;
    std::optional<QString> sent;
    std::optional<QString> error;
    std::optional<QString> code;
    std::optional<QString> switchId;
    std::optional<QString> state;
    std::optional<QString> model;
    std::optional<QString> effortLevel;
    std::optional<SessionModelRef> previous;
    std::optional<SessionModelRef> current;
    std::optional<QString> currentEffort;

    static SessionModelApplyResponse fromJson(const QJsonValue& value, const QString& path);

    /// The job has ended: state "confirmed" or "failed", exactly.
    bool isSettled() const;
    /// The job ended with the change made: state "confirmed".
    bool isConfirmed() const;
    /// The job still runs: state "queued", "switching" or "choose".
    bool isRunning() const;
    bool operator==(const SessionModelApplyResponse&) const = default;
};

} // namespace tolvane
