// Link text of the side panel into an address.
#include "TolvaneKit/models/sidepanel/RailLinks.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(RailLinks, SchemesStayRelativeTextsNeedTheBase)
{
    const QUrl base(QStringLiteral("https://home.example:8443/app/index"));
    EXPECT_EQ(RailLinks::resolve(QStringLiteral("https://a.example/x?y=1"), base), QUrl(QStringLiteral("https://a.example/x?y=1")));
    EXPECT_EQ(RailLinks::resolve(QStringLiteral("mailto:o@example.com"), std::nullopt), QUrl(QStringLiteral("mailto:o@example.com")));
    EXPECT_EQ(RailLinks::resolve(QStringLiteral("/pages/report"), std::nullopt), std::nullopt);
    EXPECT_EQ(RailLinks::resolve(QStringLiteral("/pages/report"), base), QUrl(QStringLiteral("https://home.example:8443/pages/report")));
    EXPECT_EQ(RailLinks::resolve(QStringLiteral("next"), base), QUrl(QStringLiteral("https://home.example:8443/app/next")));
    EXPECT_EQ(RailLinks::resolve(QStringLiteral("?q=1"), base), QUrl(QStringLiteral("https://home.example:8443/app/index?q=1")));
}
