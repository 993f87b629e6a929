/*
 * Converts one latest-version entry and decides whether its version text can be used.
 */
#include "TolvaneKit/models/cli/CLILatestEntry.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

std::optional<QString> CLILatestEntry::usableLatest() const
{
    // Both parts must hold: "ok" with an empty text gives none, and so does "unknown" with a
    // version present.
    if (status != QLatin1String("ok") || !latest || latest->isEmpty()) return std::nullopt;
    return latest;
}

CLILatestEntry CLILatestEntry::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLILatestEntry entry;
    // Passing the field's own initial value keeps the default in one place.
    entry.status = r.value<QString>(u"status", entry.status);
    entry.latest = r.optional<QString>(u"latest");
    entry.error = r.optional<QString>(u"error");
    return entry;
}

QJsonObject CLILatestEntry::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("status"), status);
    w.setOptional(QStringLiteral("latest"), latest);
    w.setOptional(QStringLiteral("error"), error);
    return w.toObject();
}

} // namespace tolvane
