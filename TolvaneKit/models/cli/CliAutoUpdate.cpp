/*
 * Holds the daily update setting, its screen texts and its JSON form. Decoding goes through
 * make(), and both make() and encoding go through clampHour(), so an out-of-range hour assigned
 * directly is corrected on its way out.
 */
#include "TolvaneKit/models/cli/CliAutoUpdate.h"

#include <algorithm>

namespace tolvane {

int CliAutoUpdate::clampHour(qint64 hour)
{
    // Clamps in 64 bits before narrowing: 4294967300 becomes 23, where a bare cast to int would
    // typically give 4.
    return static_cast<int>(std::clamp<qint64>(hour, 0, 23));
}

CliAutoUpdate CliAutoUpdate::make(bool enabled, qint64 hour)
{
    return {enabled, clampHour(hour)};
}

QString CliAutoUpdate::title()
{
    return QStringLiteral("Update all CLIs automatically every day");
}

QString CliAutoUpdate::help()
{
    return QStringLiteral("Runs the fleet update at the hour you choose, Eastern time, then restarts idle sessions on "
                          "the new version. A session busy with a task is restarted when its turn ends.");
}

QString CliAutoUpdate::hourLabel(qint64 hour)
{
    qint64 shown = 0;
    if (hour <= 0) shown = 12;
    else if (hour >= 24) shown = 11;
    else if (hour < 12) shown = hour;
    else if (hour == 12) shown = 12;
    else shown = hour - 12;
    // The suffix follows the hour passed in, not the shown number: 0 gives "12:00 AM", 12 gives
    // "12:00 PM" and 13 gives "1:00 PM".
    return QString::number(shown) + QStringLiteral(":00 ") +
           (hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

CliAutoUpdate CliAutoUpdate::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return make(r.value<bool>(u"enabled", false), r.value<qint64>(u"hour", 4));
}

json::ObjectWriter CliAutoUpdate::toWriter() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("enabled"), QJsonValue(enabled)); // QJsonValue: a bare bool would pick the int overload
    w.set(QStringLiteral("hour"), clampHour(hour));
    return w;
}

} // namespace tolvane
