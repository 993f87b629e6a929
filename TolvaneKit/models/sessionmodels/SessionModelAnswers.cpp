/*
 * Reads the answers of the favourite and effort-options routes. Both readers fail on a wrongly
 * typed value, but they treat a missing "ok" differently.
 */
#include "TolvaneKit/models/sessionmodels/SessionModelAnswers.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionModelFavoriteResponse SessionModelFavoriteResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionModelFavoriteResponse answer;
    answer.ok = r.required<bool>(u"ok");
    answer.favorites = r.optional<QStringList>(u"favorites");
    answer.error = r.optional<QString>(u"error");
    return answer;
}

SessionEffortOptionsResponse SessionEffortOptionsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionEffortOptionsResponse answer;
    // A missing "ok" counts as true here, whereas the favourite answer fails without it.
    answer.ok = r.value<bool>(u"ok", true);
    answer.effortOptions = r.value<QStringList>(u"effortOptions", {});
    answer.effortDefault = r.optional<QString>(u"effortDefault");
    return answer;
}

} // namespace tolvane
