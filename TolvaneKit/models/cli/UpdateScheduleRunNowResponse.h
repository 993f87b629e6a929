#pragma once
// Answer of POST "/api/home/update/schedule/run-now": the scheduled fleet
// update started at once, or joined when one was already running.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct UpdateScheduleRunNowResponse {
    bool ok = false;
    /// True: an update was already running and was reused.
    std::optional<bool> reused;

    /// Strict: "ok" required; null is absent.
    static UpdateScheduleRunNowResponse fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const UpdateScheduleRunNowResponse&, const UpdateScheduleRunNowResponse&) = default;
};

} // namespace tolvane
