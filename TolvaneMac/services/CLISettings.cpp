/*
 * Decodes the fleet's CLI settings document into typed records and writes one of them, the
 * dozozaziviz schedule, back to JSON. The document decoder takes the members in turn, hands its
 * text maps to a shared strict helper and each platform entry to the more lenient override
 * decoder. The JSON path grows on the way down, so a nested value is decoded under its own path.
 * Picking the known CLI keys is separate and needs only a set of keys.
 */
#include "TolvaneMac/services/CLISettings.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/CLIKind.h"

namespace tolvane::FleetAPI {

namespace {

CLISettingsMap settingsTextMap(const QJsonValue& value, const QString& path)
{
    const QJsonObject object = json::decodeObject(value, path);
    CLISettingsMap out;
    // One value that is not text fails the whole map; no entry is skipped.
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), json::decodeString(it.value(), json::keyPath(path, it.key())));
    return out;
}

std::optional<CLISettingsMap> optionalSettingsTextMap(const json::ObjectReader& r, QStringView key)
{
    // Keeps a missing member apart from an empty one: no key gives nullopt, while {} gives a map
    // without entries.
    if (!r.has(key)) return std::nullopt;
    return settingsTextMap(r.raw(key), r.pathOf(key));
}

} // namespace

DozozazivizSettings DozozazivizSettings::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<bool>(u"enabled"), r.optional<qint64>(u"intervalMin"), r.optional<QString>(u"model"),
            r.optional<QString>(u"provider")};
}

QJsonObject DozozazivizSettings::toJson() const
{
    QJsonObject o;
    // The test is on presence, not on the value: a schedule with only enabled = false gives
    // {"enabled":false}, and unset members are left out instead of written as null.
    if (enabled) o.insert(QStringLiteral("enabled"), *enabled);
    if (intervalMin) o.insert(QStringLiteral("intervalMin"), *intervalMin);
    if (model) o.insert(QStringLiteral("model"), *model);
    if (provider) o.insert(QStringLiteral("provider"), *provider);
    return o;
}

CLISettings::PlatformOverride CLISettings::PlatformOverride::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    PlatformOverride o;
    for (auto it = r.object().begin(); it != r.object().end(); ++it) {
        // Read on its own below, through the strict helper. For example
        // {"a":"-x","n":3,"resumeArgs":{"a":"-r"}} gives args {"a":"-x"} and resumeArgs
        // {"a":"-r"}; "n" is passed over.
        if (it.key() == QLatin1String("resumeArgs")) continue;
        if (it.value().isString()) o.args.insert(it.key(), it.value().toString());
    }
    o.resumeArgs = optionalSettingsTextMap(r, u"resumeArgs");
    return o;
}

CLISettings CLISettings::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLISettings s;
    s.settings = settingsTextMap(r.required<QJsonValue>(u"settings"), r.pathOf(u"settings"));
    s.models = optionalSettingsTextMap(r, u"models");
    s.resumeArgs = settingsTextMap(r.required<QJsonValue>(u"resumeArgs"), r.pathOf(u"resumeArgs"));
    s.importPreexisting = r.required<bool>(u"importPreexisting");
    s.reconnectOnRestart = r.optional<bool>(u"reconnectOnRestart");
    if (r.has(u"reopenWindowDays")) s.reopenWindowDays = reopenWindowFromJson(r.raw(u"reopenWindowDays"));
    s.cliAutoUpdate = r.optional<CliAutoUpdate>(u"cliAutoUpdate");
    const QJsonObject platforms = json::decodeObject(r.required<QJsonValue>(u"platforms"), r.pathOf(u"platforms"));
    for (auto it = platforms.begin(); it != platforms.end(); ++it)
        s.platforms.insert(it.key(), PlatformOverride::fromJson(it.value(), json::keyPath(r.pathOf(u"platforms"), it.key())));
    s.dozozaziviz = r.optional<DozozazivizSettings>(u"dozozaziviz");
    return s;
}

QList<CLISettingKey> CLISettingKey::known(const QSet<QString>& serverKeys)
{
    QList<CLISettingKey> out;
    // Walks the catalogue and not the set, because a QSet has no stable order. A server key that
    // no pickable CLI uses therefore does not appear in the result.
    for (const CLIKind& kind : CLIKind::pickable()) {
        const QString key = kind.settingsKey();
        if (serverKeys.contains(key)) out.append(CLISettingKey{key});
    }
    return out;
}

} // namespace tolvane::FleetAPI
