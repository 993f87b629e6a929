// The settings catalog: the built-in catalog's shape, its search (trimmed,
// lower-cased, label/help/value/keywords only, never a setting that opens
// another surface, catalog order), strict decoding with key paths, and the
// Workspace section every shown catalog holds.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/settings/SettingsV2Catalog.h"
#include "TolvaneKit/models/settings/SettingsV2Search.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;

namespace {

QStringList catalogTestIds(const QList<SettingsV2SearchResult>& results)
{
    QStringList out;
    for (const SettingsV2SearchResult& r : results) out << r.setting.id;
    return out;
}

QJsonObject catalogTestMinimal()
{
    const QJsonObject setting{{"id", "a.b"}, {"label", "L"}, {"help", "H"}, {"keywords", QJsonArray{"k"}},
                              {"control", "switch"}, {"valueKey", "a.b"}};
    const QJsonObject tab{{"id", "t"}, {"title", "T"}, {"settings", QJsonArray{setting}}};
    const QJsonObject section{{"id", "s"}, {"title", "S"}, {"summary", "Sum"}, {"tabs", QJsonArray{tab}}};
    return QJsonObject{{"ok", true}, {"version", "v"}, {"sections", QJsonArray{section}},
                       {"workspace", QJsonArray{QJsonObject{{"id", "errors"}, {"title", "Errors"}}}},
                       {"values", QJsonObject{}}, {"badges", QJsonObject{}}};
}

/// Sets `value` at a path of keys and indexes ("sections.0.tabs.0.settings.0.label").
QJsonValue catalogTestWithAt(const QJsonValue& root, QStringList path, const std::optional<QJsonValue>& value)
{
    if (path.isEmpty()) return value.value_or(QJsonValue());
    const QString head = path.takeFirst();
    if (root.isArray()) {
        QJsonArray array = root.toArray();
        const int i = head.toInt();
        array[i] = catalogTestWithAt(array[i], path, value);
        return array;
    }
    QJsonObject object = root.toObject();
    if (path.isEmpty() && !value) object.remove(head);
    else object[head] = catalogTestWithAt(object.value(head), path, value);
    return object;
}

} // namespace

TEST(SettingsV2Catalog, BuiltInCatalogHasSixSectionsTwentySixTabsSeventyEightSettingsWorkspaceLast)
{
    const SettingsV2Catalog& c = SettingsV2Catalog::fixture();
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.version, "fixture");
    ASSERT_EQ(c.sections.size(), 6);
    QStringList sectionIds;
    int tabs = 0, settings = 0;
    QSet<QString> ids;
    for (const SettingsV2Section& s : c.sections) {
        sectionIds << s.id;
        tabs += int(s.tabs.size());
        for (const SettingsV2Tab& t : s.tabs)
            for (const SettingsV2Setting& setting : t.settings) {
                ++settings;
                ids.insert(setting.id);
                EXPECT_EQ(setting.valueKey, setting.id);
                EXPECT_FALSE(setting.help.isEmpty()) << qPrintable(setting.id);
            }
    }
    EXPECT_EQ(sectionIds, QStringList({"general", "models", "clis", "connections", "sessions", "workspace"}));
    EXPECT_EQ(tabs, 26);
    EXPECT_EQ(settings, 78);
    EXPECT_EQ(ids.size(), 78) << "ids are distinct";
    EXPECT_EQ(c.workspace.size(), 6);
    const SettingsV2Setting* start = c.setting("sessions.start-with-task");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->opens, "new-session");
    EXPECT_EQ(c.setting("checks.enabled")->label, QString::fromUtf8("Check agents\u2019 work"));
    EXPECT_EQ(c.tab("models", "check-agents-work")->title, "Check agents' work");
    EXPECT_EQ(c.includingWorkspaceSection().sections.size(), 6) << "the built-in catalog already ends with Workspace";
}

TEST(SettingsV2Catalog, SearchFindsTheExpectedSettingsInCatalogOrder)
{
    struct Case {
        QString query;
        QStringList ids;
    };
    const QList<Case> cases{
        {"  Dark\n", {"appearance.theme"}},
        {"headless", {}}, // only a keyword of a setting that opens New session
        {"workspace", {}}, // section and tab titles and ids are not searched
        {"pair", {"windows.winpty-repair", "machines.add-computer", "machines.tn-link"}},
        {"telegram",
         {"notifications.dozozaziviz-mute", "notifications.channels", "notifications.finished", "notifications.needs-input",
          "notifications.alert-writer", "notifications.send-report-now", "notifications.test-notice"}},
        {" \n\t ", {}},
        {"SIGNED-IN DEVICES", {"account.signed-in-devices"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalogTestIds(SettingsV2Search::search(SettingsV2Catalog::fixture(), c.query)), c.ids) << qPrintable(c.query);
}

TEST(SettingsV2Catalog, SearchReadsValuesByIdAndGroupsBySectionInCatalogOrder)
{
    SettingsV2Catalog c = SettingsV2Catalog::fixture();
    c.values.insert("notifications.timing", "Wait 90 seconds");
    c.values.insert("appearance.theme", "Dark");
    const QList<SettingsV2SearchResult> hits = SettingsV2Search::search(c, "90 sec");
    ASSERT_EQ(catalogTestIds(hits), QStringList{"notifications.timing"});
    EXPECT_EQ(hits.first().value, "Wait 90 seconds");
    EXPECT_EQ(hits.first().section.id, "general");
    EXPECT_EQ(hits.first().tab.id, "notifications");

    const QList<SettingsV2SearchResult> keys = SettingsV2Search::search(c, "key");
    const QList<SettingsV2SearchGroup> groups = SettingsV2Search::group(c, keys);
    ASSERT_FALSE(groups.isEmpty());
    int counted = 0;
    QStringList order;
    for (const SettingsV2SearchGroup& g : groups) {
        order << g.section.id;
        counted += int(g.results.size());
        for (const SettingsV2SearchResult& r : g.results) EXPECT_EQ(r.section.id, g.section.id);
    }
    EXPECT_EQ(counted, keys.size());
    QStringList catalogOrder;
    for (const SettingsV2Section& s : c.sections)
        if (order.contains(s.id)) catalogOrder << s.id;
    EXPECT_EQ(order, catalogOrder);
    EXPECT_EQ(SettingsV2Search::search(c, "theme").first().value, "Dark");
    EXPECT_EQ(SettingsV2Search::search(c, "sign out").first().value, "") << "no value: the empty text";
}

TEST(SettingsV2Catalog, DecodingIsStrictAndNamesTheKeyPath)
{
    struct Case {
        QString path;
        std::optional<QJsonValue> value; // none: the key is removed
        QString expectedPath;
    };
    const QList<Case> cases{
        {"ok", std::nullopt, "ok"},
        {"ok", QJsonValue("yes"), "ok"},
        {"version", std::nullopt, "version"},
        {"sections", std::nullopt, "sections"},
        {"workspace", QJsonValue(3), "workspace"},
        {"workspace.0.title", std::nullopt, "workspace[0].title"},
        {"values", std::nullopt, "values"},
        {"values", QJsonObject{{"a.b", 3}}, "values.a.b"},
        {"badges", std::nullopt, "badges"},
        {"badges", QJsonValue::Null, "badges"},
        {"sections.0.id", std::nullopt, "sections[0].id"},
        {"sections.0.summary", QJsonValue(1), "sections[0].summary"},
        {"sections.0.tabs", std::nullopt, "sections[0].tabs"},
        {"sections.0.tabs.0.title", std::nullopt, "sections[0].tabs[0].title"},
        {"sections.0.tabs.0.settings.0.label", std::nullopt, "sections[0].tabs[0].settings[0].label"},
        {"sections.0.tabs.0.settings.0.help", QJsonValue(false), "sections[0].tabs[0].settings[0].help"},
        {"sections.0.tabs.0.settings.0.keywords", QJsonArray{"a", 2}, "sections[0].tabs[0].settings[0].keywords[1]"},
        {"sections.0.tabs.0.settings.0.control", std::nullopt, "sections[0].tabs[0].settings[0].control"},
        {"sections.0.tabs.0.settings.0.valueKey", QJsonValue::Null, "sections[0].tabs[0].settings[0].valueKey"},
        {"sections.0.tabs.0.settings.0.opens", QJsonValue(7), "sections[0].tabs[0].settings[0].opens"},
    };
    for (const Case& c : cases) {
        const QJsonValue broken = catalogTestWithAt(catalogTestMinimal(), c.path.split('.'), c.value);
        try {
            SettingsV2Catalog::fromJson(broken);
            ADD_FAILURE() << "decoded with a bad " << qPrintable(c.path);
        } catch (const JsonError& e) {
            EXPECT_EQ(e.path(), c.expectedPath) << qPrintable(e.text());
        }
    }
    // "opens" absent, null or text; unknown keys ignored; "ok" false is used like any other.
    QJsonValue fine = catalogTestWithAt(catalogTestMinimal(), {"extra"}, QJsonValue(1));
    fine = catalogTestWithAt(fine, {"ok"}, QJsonValue(false));
    EXPECT_FALSE(SettingsV2Catalog::fromJson(fine).sections.first().tabs.first().settings.first().opens);
    EXPECT_FALSE(SettingsV2Catalog::fromJson(fine).ok);
    const QJsonValue nullOpens = catalogTestWithAt(fine, {"sections", "0", "tabs", "0", "settings", "0", "opens"}, QJsonValue::Null);
    EXPECT_FALSE(SettingsV2Catalog::fromJson(nullOpens).sections.first().tabs.first().settings.first().opens);
    const QJsonValue opens = catalogTestWithAt(fine, {"sections", "0", "tabs", "0", "settings", "0", "opens"}, QJsonValue("new-session"));
    const SettingsV2Catalog withOpens = SettingsV2Catalog::fromJson(opens);
    EXPECT_EQ(withOpens.sections.first().tabs.first().settings.first().opens, "new-session");
    EXPECT_TRUE(SettingsV2Search::search(withOpens, "L").isEmpty()) << "a setting that opens elsewhere is never found";
}

TEST(SettingsV2Catalog, WorkspaceSectionIsAppendedOnlyWhenNoSectionIsExactlyWorkspace)
{
    SettingsV2Catalog two = SettingsV2Catalog::fromJson(catalogTestMinimal());
    SettingsV2Catalog out = two.includingWorkspaceSection();
    ASSERT_EQ(out.sections.size(), 2);
    EXPECT_EQ(out.sections.last().id, "workspace");
    EXPECT_EQ(out.sections.last().tabs.size(), 6);

    two.sections.first().id = "Workspace";
    EXPECT_EQ(two.includingWorkspaceSection().sections.size(), 2) << "another letter case does not count";

    two.sections.first().id = "workspace";
    out = two.includingWorkspaceSection();
    ASSERT_EQ(out.sections.size(), 1) << "the server's own Workspace is kept, nothing merged";
    EXPECT_EQ(out.sections.first().tabs.size(), 1);

    SettingsV2Catalog empty;
    EXPECT_EQ(empty.includingWorkspaceSection().sections.size(), 1);
}
