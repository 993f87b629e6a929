/*
 * Finds profiles by scanning the list in order and converts the catalogue to and from JSON.
 * Lookups return copies, so changing a result leaves the catalogue as it was.
 */
#include "TolvaneKit/models/HarnessCatalog.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

std::optional<HarnessProfile> HarnessCatalog::profile(const QString& id) const
{
    for (const HarnessProfile& p : harnesses)
        if (p.id == id) return p;
    return std::nullopt;
}

std::optional<HarnessProfile> HarnessCatalog::profileWithSettingsKey(const QString& key) const
{
    // The id counts only when the settings key is absent: a profile with id "a" and settings key
    // "b" is found by "b", not by "a".
    for (const HarnessProfile& p : harnesses)
        if (p.settingsKey.value_or(p.id) == key) return p;
    return std::nullopt;
}

QList<HarnessProfile> HarnessCatalog::visible() const
{
    QList<HarnessProfile> out;
    for (const HarnessProfile& p : harnesses)
        if (!p.isHidden()) out.append(p);
    return out;
}

HarnessCatalog HarnessCatalog::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HarnessCatalog c;
    c.schemaVersion = r.required<int>(u"schemaVersion");
    c.revision = r.required<QString>(u"revision");
    c.harnesses = r.required<QList<HarnessProfile>>(u"harnesses");
    return c;
}

QJsonObject HarnessCatalog::toJson() const
{
    QJsonArray list;
    // The array follows list order, which carries the display order through JSON.
    for (const HarnessProfile& p : harnesses) list.append(p.toJson());
    return QJsonObject{{QStringLiteral("schemaVersion"), schemaVersion},
                       {QStringLiteral("revision"), revision},
                       {QStringLiteral("harnesses"), list}};
}

} // namespace tolvane
