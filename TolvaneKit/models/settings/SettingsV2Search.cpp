/*
 * Finds the settings that contain a query and gathers the hits by section. `search` walks the
 * catalog and returns hits that carry copies of their section and tab; `group` then takes that
 * list with the same catalog.
 */
#include "TolvaneKit/models/settings/SettingsV2Search.h"

namespace tolvane::SettingsV2Search {

namespace {

bool settingsSearchMatches(const SettingsV2Setting& setting, const QString& value, const QString& query)
{
    if (setting.label.contains(query, Qt::CaseInsensitive)) return true;
    if (setting.help.contains(query, Qt::CaseInsensitive)) return true;
    if (value.contains(query, Qt::CaseInsensitive)) return true;
    for (const QString& keyword : setting.keywords)
        if (keyword.contains(query, Qt::CaseInsensitive)) return true;
    return false;
}

} // namespace

QList<SettingsV2SearchResult> search(const SettingsV2Catalog& catalog, const QString& query)
{
    const QString q = query.trimmed().toLower();
    QList<SettingsV2SearchResult> out;
    // Every string contains the empty string, so without this exit a blank query would match every
    // setting it tested.
    if (q.isEmpty()) return out;
    for (const SettingsV2Section& section : catalog.sections)
        for (const SettingsV2Tab& tab : section.tabs)
            for (const SettingsV2Setting& setting : tab.settings) {
                if (setting.opens) continue;
                // A setting without an entry yields an empty string, which no non-empty query
                // matches.
                const QString value = catalog.values.value(setting.id);
                if (settingsSearchMatches(setting, value, q)) out.append({setting, section, tab, value});
            }
    return out;
}

QList<SettingsV2SearchGroup> group(const SettingsV2Catalog& catalog, const QList<SettingsV2SearchResult>& results)
{
    QList<SettingsV2SearchGroup> out;
    for (const SettingsV2Section& section : catalog.sections) {
        SettingsV2SearchGroup g{section, {}};
        // Sections are matched by id, so a hit whose section is not in `catalog` is dropped.
        for (const SettingsV2SearchResult& r : results)
            if (r.section.id == section.id) g.results.append(r);
        if (!g.results.isEmpty()) out.append(std::move(g));
    }
    return out;
}

} // namespace tolvane::SettingsV2Search
