/*
 * Translates between the CLI settings store and `FleetAPI`: `make` builds the backend the store
 * calls, and `document` turns a fetched answer into the store's own form. Loading runs through
 * `document`, while the two saves and the removal build their requests directly. Nothing is kept
 * here between calls, so the lambdas capture nothing.
 */
#include "TolvaneMac/settings/SettingsStoreFleetBackend.h"

#include "TolvaneMac/services/FleetServices.h"

namespace tolvane::SettingsStoreFleetBackend {

SettingsStore::Document document(const FleetAPI::CLISettings& s)
{
    SettingsStore::Document d;
    QSet<QString> serverKeys;
    // The answer's setting keys go to `known`, and the list it returns, not the map itself,
    // decides which CLIs the document names and in what order.
    for (auto it = s.settings.begin(); it != s.settings.end(); ++it) serverKeys.insert(it.key());
    for (const FleetAPI::CLISettingKey& key : FleetAPI::CLISettingKey::known(serverKeys)) d.keys << key.rawValue;
    d.settings = s.settings;
    d.models = s.models;
    d.resumeArgs = s.resumeArgs;
    d.importPreexisting = s.importPreexisting;
    d.reconnectOnRestart = s.reconnectOnRestart;
    d.reopenWindowDays = s.reopenWindowDays;
    d.cliAutoUpdate = s.cliAutoUpdate;
    // Other platforms' entries are ignored. Without a "mac" entry `macOverride` stays unset, which
    // differs from an override whose maps are empty.
    if (const auto it = s.platforms.constFind(QStringLiteral("mac")); it != s.platforms.constEnd())
        d.macOverride = SettingsStore::Override{it->args, it->resumeArgs};
    if (s.dozozaziviz)
        d.dozozaziviz = SettingsStore::Dozozaziviz{s.dozozaziviz->enabled, s.dozozaziviz->intervalMin, s.dozozaziviz->model,
                                                   s.dozozaziviz->provider};
    return d;
}

SettingsStore::Backend make()
{
    SettingsStore::Backend b;
    b.load = []() -> QCoro::Task<SettingsStore::Document> {
        auto reading = FleetAPI::getSettings();
        const FleetAPI::CLISettings settings = co_await std::move(reading);
        co_return document(settings);
    };
    // `save` is taken by value so that the coroutine owns its copy if it suspends before the
    // request is done.
    b.saveDocument = [](SettingsStore::Save save) -> QCoro::Task<void> {
        FleetAPI::PutSettings put;
        put.args = save.args;
        put.resumeArgs = save.resumeArgs;
        put.importPreexisting = save.importPreexisting;
        put.reconnectOnRestart = save.reconnectOnRestart;
        put.models = save.models;
        put.reopenWindowDays = save.reopenWindow;
        put.cliAutoUpdate = save.cliAutoUpdate;
        put.dozozaziviz = QJsonObject{{QStringLiteral("enabled"), save.qbEnabled},
                                      {QStringLiteral("intervalMin"), save.qbIntervalMin},
                                      {QStringLiteral("model"), save.qbModel},
                                      {QStringLiteral("provider"), save.qbProvider}};
        auto sending = FleetAPI::putSettings(std::move(put));
        co_await std::move(sending);
    };
    b.saveOverride = [](SettingsStore::TextMap args, SettingsStore::TextMap resumeArgs) -> QCoro::Task<void> {
        auto sending = FleetAPI::putPlatformOverride(args, resumeArgs);
        co_await std::move(sending);
    };
    b.removeOverride = []() -> QCoro::Task<void> {
        // Two nullopts stand for the removal; the same call with maps, as in `saveOverride`,
        // stores them.
        auto sending = FleetAPI::putPlatformOverride(std::nullopt, std::nullopt);
        co_await std::move(sending);
    };
    return b;
}

} // namespace tolvane::SettingsStoreFleetBackend
