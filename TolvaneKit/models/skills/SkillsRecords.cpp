// The decoders of the skills answers.
#include "TolvaneKit/models/skills/SkillsFixResult.h"
#include "TolvaneKit/models/skills/SkillsStatusResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SkillsStatusResponse SkillsStatusResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {value.toObject()};
}

SkillsFixResult SkillsFixResult::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {value.toObject()};
}

} // namespace tolvane
