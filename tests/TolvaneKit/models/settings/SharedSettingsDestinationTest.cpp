// The shared settings pages: their table, the page address on the server's
// https origin and the same-origin rule the web pane navigates by.
#include "TolvaneKit/models/settings/SharedSettingsDestination.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(SharedSettingsDestination, TableInOrderWithIdsThatDoNotFollowTheTitles)
{
    struct Row {
        QString id, title, path;
    };
    const QList<Row> rows{
        {"cli-mcps", "Tolvane MCP", "/settings/connections/tolvane-mcp"},
        {"connections", "CLIs", "/settings/clis/cli-list"},
        {"password-manager", "Password Manager", "/settings/connections/password-manager"},
        {"instructions", "Instructions", "/settings/clis/instructions"},
    };
    const QList<SharedSettingsDestination> all = SharedSettingsDestination::allCases();
    ASSERT_EQ(all.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(all[i].id(), rows[i].id);
        EXPECT_EQ(all[i].rawValue(), rows[i].id);
        EXPECT_EQ(all[i].title(), rows[i].title);
        EXPECT_EQ(all[i].webPath(), rows[i].path);
        EXPECT_FALSE(all[i].detail().isEmpty());
        EXPECT_EQ(SharedSettingsDestination::fromRawValue(rows[i].id), all[i]);
    }
    EXPECT_EQ(all[0], SharedSettingsDestination::tolvaneMCP());
    EXPECT_EQ(all[1].detail(), "The CLIs on your machines: versions and updates, sign-in, and adding a new one");
    EXPECT_EQ(all[2].symbolName(), "lock.shield");
    for (const char* text : {"tolvane-mcp", "CLI-MCPS", "", " connections", "clis"})
        EXPECT_FALSE(SharedSettingsDestination::fromRawValue(QString::fromLatin1(text))) << text;
    EXPECT_NE(qHash(SharedSettingsDestination::connections()), qHash(SharedSettingsDestination::instructions()));
}

TEST(SharedSettingsDestination, PageAddressKeepsOnlyTheOriginAndAddsTheExactQuery)
{
    struct Case {
        const char* base;
        std::optional<QString> page;
    };
    const QList<Case> cases{
        {"https://home.example.org:8443/some/path?x=1&embedded=0#frag",
         QStringLiteral("https://home.example.org:8443/settings/clis/instructions?embedded=1&nativeChrome=1")},
        {"https://home.example.org", QStringLiteral("https://home.example.org/settings/clis/instructions?embedded=1&nativeChrome=1")},
        {"https://Home.Example.org/", QStringLiteral("https://home.example.org/settings/clis/instructions?embedded=1&nativeChrome=1")},
        {"http://home.example.org", std::nullopt},
        {"http://127.0.0.1:8080", std::nullopt},
        {"ftp://home.example.org", std::nullopt},
        // QUrl keeps schemes in lower case: a base written "HTTPS" is the https origin.
        {"HTTPS://home.example.org", QStringLiteral("https://home.example.org/settings/clis/instructions?embedded=1&nativeChrome=1")},
        {"https://owner@home.example.org", std::nullopt},
        {"https://owner:secret@home.example.org", std::nullopt},
        {"https:///nohost", std::nullopt},
        {"home.example.org", std::nullopt},
        {"", std::nullopt},
    };
    const SharedSettingsDestination instructions = SharedSettingsDestination::instructions();
    for (const Case& c : cases) {
        const std::optional<QUrl> url = instructions.url(QUrl(QString::fromLatin1(c.base)));
        if (!c.page) {
            EXPECT_FALSE(url) << c.base << " gave " << url->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(url) << c.base;
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), *c.page) << c.base;
        EXPECT_EQ(url->query(QUrl::FullyEncoded), "embedded=1&nativeChrome=1");
        EXPECT_FALSE(url->hasFragment());
    }
    const std::optional<QUrl> mcp = SharedSettingsDestination::tolvaneMCP().url(QUrl("https://h.example.org:444"));
    ASSERT_TRUE(mcp);
    EXPECT_EQ(mcp->toString(), "https://h.example.org:444/settings/connections/tolvane-mcp?embedded=1&nativeChrome=1");
}

TEST(SharedSettingsDestination, SameOriginCountsAMissingPortAs443)
{
    struct Case {
        const char* url;
        const char* origin;
        bool same;
    };
    const QList<Case> cases{
        {"https://HOME.example.org/settings/x", "https://home.example.org:443", true},
        {"https://home.example.org:443/a", "https://home.example.org", true},
        {"https://home.example.org/a?b=1#c", "https://home.example.org/other", true},
        {"https://home.example.org:8443/a", "https://home.example.org", false},
        {"https://home.example.org:8443/a", "https://home.example.org:8443", true},
        {"https://other.example.org/a", "https://home.example.org", false},
        {"https://home.example.org.evil.test/a", "https://home.example.org", false},
        {"http://home.example.org/a", "https://home.example.org", false},
        {"https://owner@home.example.org/a", "https://home.example.org", false},
        {"https://owner:pw@home.example.org/a", "https://home.example.org", false},
        {"https:/a", "https://home.example.org", false},
        {"javascript:alert(1)", "https://home.example.org", false},
        {"https:/a", "https:/b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SharedSettingsDestination::sameOrigin(QUrl(QString::fromLatin1(c.url)), QUrl(QString::fromLatin1(c.origin))), c.same)
            << c.url << " against " << c.origin;
}
