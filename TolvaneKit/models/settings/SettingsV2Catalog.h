#pragma once
// The settings catalog the Settings window lists, searches and opens by id:
// sections, each with tabs, each tab with its settings (label, help, search
// words). The built-in catalog (`fixture`) ships with the app; the home
// server's answer to GET "/api/home/settings/catalog" replaces it when it
// reads well. Decoding is strict: every member must be there with its type,
// except a setting's "opens" (absent or null: none); one bad element fails
// the whole answer.

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct SettingsV2Setting {
    QString id;
    QString label;
    QString help;
    QStringList keywords;
    QString control;
    QString valueKey;
    /// Set when choosing the setting opens another surface ("new-session");
    /// search never returns such a setting.
    std::optional<QString> opens;

    static SettingsV2Setting fromJson(const QJsonValue& value, const QString& path);
};

struct SettingsV2Tab {
    QString id;
    QString title;
    QList<SettingsV2Setting> settings;

    static SettingsV2Tab fromJson(const QJsonValue& value, const QString& path);
};

struct SettingsV2Section {
    QString id;
    QString title;
    QString summary;
    QList<SettingsV2Tab> tabs;

    static SettingsV2Section fromJson(const QJsonValue& value, const QString& path);
};

struct SettingsV2WorkspaceItem {
    QString id;
    QString title;

    static SettingsV2WorkspaceItem fromJson(const QJsonValue& value, const QString& path);
};

struct SettingsV2Catalog {
    bool ok = true;
    QString version;
    QList<SettingsV2Section> sections;
    QList<SettingsV2WorkspaceItem> workspace;
    /// A setting's current value as display text, by setting id; searched.
    QMap<QString, QString> values;
    /// A caption on a section's card, by section id.
    QMap<QString, QString> badges;

    /// Strict; throws JsonError with the key path of the first fault.
    static SettingsV2Catalog fromJson(const QJsonValue& value, const QString& path = {});

    /// The built-in catalog: 6 sections, 26 tabs, 78 settings, "workspace" last.
    static const SettingsV2Catalog& fixture();
    /// The Workspace section every shown catalog holds.
    static const SettingsV2Section& workspaceSection();
    /// This catalog, with `workspaceSection()` appended unless a section's id
    /// is exactly "workspace".
    SettingsV2Catalog includingWorkspaceSection() const;

    /// The first section with `id`, and in it the first tab with `tab`.
    const SettingsV2Section* section(const QString& id) const;
    const SettingsV2Tab* tab(const QString& section, const QString& tab) const;
    /// The first setting with `id` across all sections, in catalog order.
    const SettingsV2Setting* setting(const QString& id) const;
};

struct SettingsV2SearchResult {
    SettingsV2Setting setting;
    SettingsV2Section section;
    SettingsV2Tab tab;
    /// The catalog's value text of the setting, or "".
    QString value;
};

struct SettingsV2SearchGroup {
    SettingsV2Section section;
    QList<SettingsV2SearchResult> results;
};

} // namespace tolvane
