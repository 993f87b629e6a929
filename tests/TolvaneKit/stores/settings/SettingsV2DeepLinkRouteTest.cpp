// Reading settings links: scheme "tolvane" and host "settings" exactly, two
// non-empty path parts, the first "setting" query item; percent-escaped
// parts come decoded.
#include "TolvaneKit/stores/settings/SettingsV2DeepLink.h"

#include <gtest/gtest.h>

using namespace tolvane;

// Feeds a table of links to the route parser and compares each result with the expected section,
// tab and setting, where no route means the link is refused. The last checks cover a host that
// merely begins with "settings", the overload that takes a QUrl, and the fixed notification name.
TEST(SettingsV2DeepLinkRoute, AcceptsOnlySettingsLinksOfTwoParts)
{
    using Route = SettingsV2DeepLink::Route;
    struct Case {
        QString url;
        std::optional<Route> route;
    };
    // One trailing slash is ignored, but "general//" is refused for its empty part. Parts are
    // split before they are decoded, so "ch%2Fat" stays one part and reads "ch/at". "?setting"
    // gives no setting at all, while "?setting=" gives an empty one.
    const QList<Case> cases{
        {"tolvane://settings/models/check-agents-work?setting=checks.enabled", Route{"models", "check-agents-work", "checks.enabled"}},
        {"tolvane://settings/general/chat/", Route{"general", "chat", std::nullopt}},
        {"tolvane://settings/general", std::nullopt},
        {"tolvane://settings/general/chat/more", std::nullopt},
        {"TOLVANE://settings/general/chat", std::nullopt},
        {"tolvane://Settings/general/chat", std::nullopt},
        {"https://settings/general/chat", std::nullopt},
        {"tolvane://pages/general/chat", std::nullopt},
        {"tolvane://settings//chat", std::nullopt},
        {"tolvane://settings/general//", std::nullopt},
        {"tolvane://settings/general/chat?setting=a&setting=b", Route{"general", "chat", "a"}},
        {"tolvane://settings/general/chat?setting", Route{"general", "chat", std::nullopt}},
        {"tolvane://settings/general/chat?setting=", Route{"general", "chat", QString()}},
        {"tolvane://settings/general/chat?other=1&setting=x", Route{"general", "chat", "x"}},
        {"tolvane://settings/gen%20eral/ch%2Fat?setting=a%2Eb%20c", Route{"gen eral", "ch/at", "a.b c"}},
        {"tolvane://settings/cli/codex", Route{"cli", "codex", std::nullopt}},
        {"not a url at all", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Route> got = SettingsV2DeepLink::route(c.url);
        EXPECT_EQ(got.has_value(), c.route.has_value()) << qPrintable(c.url);
        // Either side may be empty; a mismatch was already reported by the check above, so the
        // fields are read just when both hold a route.
        if (got && c.route) {
            EXPECT_EQ(got->section, c.route->section) << qPrintable(c.url);
            EXPECT_EQ(got->tab, c.route->tab) << qPrintable(c.url);
            EXPECT_EQ(got->setting, c.route->setting) << qPrintable(c.url);
            // A null and an empty QString compare equal, so what matters here is that the setting
            // is present, as opposed to a link without one.
            if (c.route->setting && c.route->setting->isEmpty()) {
                ASSERT_TRUE(got->setting.has_value());
                EXPECT_TRUE(got->setting->isEmpty());
            }
        }
    }
    EXPECT_FALSE(SettingsV2DeepLink::route("tolvane://settingsx/general/chat"));
    EXPECT_TRUE(SettingsV2DeepLink::route(QUrl("tolvane://settings/general/chat")));
    EXPECT_EQ(SettingsV2DeepLink::showRootNotificationName(), "TolvaneShowSettingsRoot");
}
