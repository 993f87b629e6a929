/*
 * Decodes a settings catalog from JSON and finds sections, tabs and settings in it by id. Decoding
 * works from the top down: the catalog reads its sections, a section its tabs and a tab its
 * settings. The built-in catalog is read from an embedded resource on first use and then shared,
 * and the workspace section is copied out of it. Lookups return pointers into the catalog they
 * were called on, or null when nothing matches.
 */
#include "TolvaneKit/models/settings/SettingsV2Catalog.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonMaps.h"

#include <QtCore/QFile>

namespace tolvane {

SettingsV2Setting SettingsV2Setting::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SettingsV2Setting s;
    s.id = r.required<QString>(u"id");
    s.label = r.required<QString>(u"label");
    s.help = r.required<QString>(u"help");
    s.keywords = r.required<QStringList>(u"keywords");
    s.control = r.required<QString>(u"control");
    s.valueKey = r.required<QString>(u"valueKey");
    s.opens = r.optional<QString>(u"opens");
    return s;
}

SettingsV2Tab SettingsV2Tab::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"id"), r.required<QString>(u"title"), r.required<QList<SettingsV2Setting>>(u"settings")};
}

SettingsV2Section SettingsV2Section::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"id"), r.required<QString>(u"title"), r.required<QString>(u"summary"),
            r.required<QList<SettingsV2Tab>>(u"tabs")};
}

SettingsV2WorkspaceItem SettingsV2WorkspaceItem::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"id"), r.required<QString>(u"title")};
}

SettingsV2Catalog SettingsV2Catalog::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SettingsV2Catalog c;
    c.ok = r.required<bool>(u"ok");
    c.version = r.required<QString>(u"version");
    c.sections = r.required<QList<SettingsV2Section>>(u"sections");
    c.workspace = r.required<QList<SettingsV2WorkspaceItem>>(u"workspace");
    c.values = JsonMaps::required<QString>(r, u"values");
    c.badges = JsonMaps::required<QString>(r, u"badges");
    return c;
}

namespace {

SettingsV2Catalog builtInSettingsCatalog()
{
    QFile file(QStringLiteral(":/tolvane/settings-catalog.json"));
    // qFatal ends the program, so nothing below runs with an unopened file.
    if (!file.open(QIODevice::ReadOnly)) qFatal("the built-in settings catalog is missing from the resources");
    // The file ships with the app and is checked by the tests; a fault here is a build fault.
    return SettingsV2Catalog::fromJson(json::parse(file.readAll()));
}

} // namespace

const SettingsV2Catalog& SettingsV2Catalog::fixture()
{
    // The first call opens and decodes the resource; C++ runs this initialiser once even if
    // threads race, and later calls only return the reference.
    static const SettingsV2Catalog catalog = builtInSettingsCatalog();
    return catalog;
}

const SettingsV2Section& SettingsV2Catalog::workspaceSection()
{
    static const SettingsV2Section section = [] {
        const SettingsV2Catalog& all = fixture();
        const SettingsV2Section* found = all.section(QStringLiteral("workspace"));
        if (!found) qFatal("the built-in settings catalog has no workspace section");
        // Returned by value, so this static holds its own copy rather than a pointer into the
        // fixture's list.
        return *found;
    }();
    return section;
}

SettingsV2Catalog SettingsV2Catalog::includingWorkspaceSection() const
{
    // A catalog that already has the id comes back as it is, so calling this again on the result
    // adds nothing.
    if (section(QStringLiteral("workspace"))) return *this;
    SettingsV2Catalog out = *this;
    out.sections.append(workspaceSection());
    return out;
}

// The pointer aims into this catalog's own list, so it must not be used after the catalog is
// changed or destroyed.
const SettingsV2Section* SettingsV2Catalog::section(const QString& id) const
{
    for (const SettingsV2Section& s : sections)
        if (s.id == id) return &s;
    return nullptr;
}

const SettingsV2Tab* SettingsV2Catalog::tab(const QString& sectionID, const QString& tabID) const
{
    // Only the first section with the id is searched: if two share it, a tab held by the second
    // alone gives null.
    const SettingsV2Section* s = section(sectionID);
    if (!s) return nullptr;
    for (const SettingsV2Tab& t : s->tabs)
        if (t.id == tabID) return &t;
    return nullptr;
}

// Stops at the first match, in the worst case after visiting every setting. Unlike search, it also
// finds settings that have `opens`.
const SettingsV2Setting* SettingsV2Catalog::setting(const QString& id) const
{
    for (const SettingsV2Section& s : sections)
        for (const SettingsV2Tab& t : s.tabs)
            for (const SettingsV2Setting& setting : t.settings)
                if (setting.id == id) return &setting;
    return nullptr;
}

} // namespace tolvane
