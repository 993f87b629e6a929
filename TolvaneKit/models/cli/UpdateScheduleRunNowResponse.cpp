/*
 * Reads the answer to a run-now request; a missing "reused" stays absent, so a caller can tell it
 * from an explicit false.
 */
#include "TolvaneKit/models/cli/UpdateScheduleRunNowResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

UpdateScheduleRunNowResponse UpdateScheduleRunNowResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    UpdateScheduleRunNowResponse answer;
    answer.ok = r.required<bool>(u"ok");
    answer.reused = r.optional<bool>(u"reused");
    return answer;
}

} // namespace tolvane
