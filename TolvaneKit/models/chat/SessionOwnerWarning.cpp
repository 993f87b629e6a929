/*
 * Builds an owner warning from a JSON object, insisting on the code and message texts while
 * letting the retryable flag be missing.
 */
#include "TolvaneKit/models/chat/SessionOwnerWarning.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionOwnerWarning SessionOwnerWarning::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return SessionOwnerWarning{r.required<QString>(u"code"), r.required<QString>(u"message"),
                               r.optional<bool>(u"retryable")};
}

} // namespace tolvane
