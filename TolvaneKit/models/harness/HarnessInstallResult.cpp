/*
 * Fills the result by position in the struct's field order, so reordering those text fields would
 * swap values without a compile error.
 */
#include "TolvaneKit/models/harness/HarnessInstallResult.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

HarnessInstallResult HarnessInstallResult::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"machine"), r.required<QString>(u"cli"), r.required<QString>(u"id"),
            r.optional<QString>(u"command")};
}

} // namespace tolvane
