// The demo's web settings pages: signed in, each page reports itself through
// "settings-v2-root"; signed out, it sends the browser to the sign-in page,
// whose sign-in may come from a page served over TLS (an https origin).
#include "support/HomesimFixture.h"

#include "homesim/DemoFleet.h"
#include "homesim/demo/SettingsWebDemo.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

// Signs in to a demo fleet with a chosen Origin header, then reads the web settings pages with and
// without the session cookie. The base SetUp comes first because the fleet is installed on the
// server it provides. The cookie from the accepted login is passed by hand to later requests, so a
// request without that header counts as signed out even after the login.
class SettingsWebDemoRoutes : public HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        fleet.install(server());
    }
    // The password has to equal the one the fleet member is built with. Only the origin varies
    // between calls, so a different status comes from the origin alone.
    Reply login(const QByteArray& origin)
    {
        const QJsonObject body{{"user", "owner"}, {"password", "pw"}};
        return send("POST", "/api/auth/login", QJsonDocument(body).toJson(QJsonDocument::Compact),
                    {{"Content-Type", "application/json"}, {"Origin", origin}});
    }

    homesim::DemoFleet fleet{QStringLiteral("pw")};
};

TEST_F(SettingsWebDemoRoutes, PagesNeedASessionAndReportThemselvesReady)
{
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server().port());
    EXPECT_EQ(login("https://elsewhere.example").status, 403) << "another origin cannot sign in";
    const Reply signedIn = login("https://" + host);
    ASSERT_EQ(signedIn.status, 200) << "the TLS listener's pages have an https origin";
    // Keeps just the name=value pair before the first semicolon; the attributes after it are not
    // part of a Cookie header.
    const QByteArray cookie = signedIn.header("Set-Cookie").split(';').first();

    for (const char* path : homesim::kSettingsWebPaths) {
        const Reply out = send("GET", QString::fromLatin1(path) + "?embedded=1&nativeChrome=1");
        EXPECT_EQ(out.status, 302) << path;
        // The return path is percent-encoded, slashes included, so /a/b would become %2Fa%2Fb. The
        // request's own query is not carried into it.
        EXPECT_EQ(out.header("Location"), "/login?next=" + QUrl::toPercentEncoding(QString::fromLatin1(path))) << path;
        const Reply in = send("GET", QString::fromLatin1(path) + "?embedded=1&nativeChrome=1", {}, {{"Cookie", cookie}});
        EXPECT_EQ(in.status, 200) << path;
        // No script runs here: the served markup must start as "loading" and the page text must
        // contain the statement that later sets "ready".
        EXPECT_TRUE(in.body.contains("id=\"settings-v2-root\" data-settings-tab=\"loading\"")) << path;
        EXPECT_TRUE(in.body.contains("dataset.settingsTab='ready'")) << path;
        EXPECT_TRUE(in.body.contains("id=\"rail\"")) << "the web app's own chrome, for the preload to hide: " << path;
    }
    const Reply signIn = send("GET", "/login");
    EXPECT_EQ(signIn.status, 200);
    EXPECT_TRUE(signIn.body.contains("/api/auth/login"));
    EXPECT_EQ(send("GET", "/settings").status, 200);
}

} // namespace
} // namespace tolvane::test
