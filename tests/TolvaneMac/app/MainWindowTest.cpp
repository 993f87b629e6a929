#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>

using namespace tolvane;

namespace {

/// An application context against the stand-in server, with fakes of every
/// platform service, and an application object signed in with a cached
/// cookie.
class DesktopContextTest : public test::HomesimTest {
protected:
    // The signed-out mark and the cookie are kept outside the fixture object, so a value left by
    // an earlier test would still be there. Both are put into the signed-in state before each
    // test.
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        Preferences().remove(FleetAPI::signedOutKey);
        SessionCookieCache::write(QStringLiteral("c00kie"));
    }
    void TearDown() override
    {
        // The application object goes first because its client factory calls baseUrl() through
        // this fixture, which the base class is about to tear down.
        app.reset();
        SessionCookieCache::write(std::nullopt);
        test::HomesimTest::TearDown();
    }
    // Keeps the object in app and returns a reference to it, so a second call would destroy the
    // first object and leave its reference dangling. The registry counts as loaded from the start,
    // and the session list is empty instead of being read from tmux.
    TolvaneMacApp& makeApp(AppContext& context)
    {
        TolvaneMacApp::Options options;
        options.client = [this] { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); };
        options.registryLoaded = [] { return true; };
        options.listSessions = []() -> QCoro::Task<TmuxListResult> { co_return TmuxListResult{true, {}, std::nullopt}; };
        app = std::make_unique<TolvaneMacApp>(context, std::move(options));
        return *app;
    }

    // Replaces fake on each call, so a test must adjust its fakes after this call and not before.
    // The error outbox writes to a temporary folder, while the recorder and the catalogue are the
    // shared instances.
    std::unique_ptr<AppContext> makeContext()
    {
        fake = test::fakePlatform();
        const APIClient api(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        AppContext::Parts parts{api};
        parts.clock = &clock;
        parts.appearance = &appearance;
        parts.recorder = &InteractionRecorder::shared();
        parts.catalog = &HarnessCatalogStore::shared();
        parts.errors = std::make_unique<ErrorOutbox>(outbox.path(), api, &clock);
        // The context takes the services, but the handles in fake, such as tray and colorScheme,
        // remain usable. Through them the tests drive the platform afterwards.
        parts.platform = std::move(fake.services);
        return std::make_unique<AppContext>(std::move(parts));
    }

    // The context gets the addresses of clock and appearance, so they live in the fixture, which
    // outlasts a context made in a test body.
    ManualClock clock;
    Appearance appearance;
    QTemporaryDir outbox;
    test::FakePlatform fake;
    std::unique_ptr<TolvaneMacApp> app;
};

QStringList keys(const QList<MachineRow>& rows)
{
    QStringList out;
    for (const MachineRow& row : rows) out.append(row.id.rawValue);
    return out;
}

} // namespace

// The window is never shown here, so the title, size and empty label must be in place once it is
// constructed.
TEST_F(DesktopContextTest, MainWindowOpensWithTitleSizeAndEmptyDetail)
{
    const auto context = makeContext();
    MainWindow window(makeApp(*context));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Tolvane Desktop · ")));
    EXPECT_EQ(window.size(), QSize(1150, 760));
    auto* empty = window.findChild<QLabel*>("no-session-selected");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "No session selected");
}

// The window built from the context loads the machine list from the server,
// shows the tray icon (a click brings the window back) and follows the
// desktop's colour scheme through the platform portal.
TEST_F(DesktopContextTest, MainWindowBuiltFromTheContextUsesItsServerAndPlatform)
{
    // The route is set before the context and the window exist, so that no request for the
    // machines can come too early.
    server().routeJson("GET", "/api/home/machines",
                       QJsonObject{{"ok", true},
                                   {"machines", QJsonArray{QJsonObject{{"id", "k1"}, {"name", "Desk"}, {"sortOrder", 1}, {"os", "linux"}}}}});
    const auto context = makeContext();
    EXPECT_TRUE(fake.colorScheme->started);
    MainWindow window(makeApp(*context));
    window.show();

    // The list arrives asynchronously, hence the wait. The exact count after it shows that
    // constructing and showing the window led to one load, not two.
    ASSERT_TRUE(test::waitUntil([&] { return keys(context->machines().rows()).contains("k1"); }));
    EXPECT_EQ(server().requestsTo("/api/home/machines").size(), 1);
    EXPECT_EQ(server().requestsTo("/api/home/machines").first().header("Cookie"), "cli_session=c00kie");

    EXPECT_TRUE(fake.tray->visible);
    EXPECT_EQ(fake.tray->toolTip, "Tolvane");
    window.showMinimized();
    fake.tray->click();
    EXPECT_FALSE(window.isMinimized());

    // Both directions are tried, so a context that ignored the portal and kept its initial scheme
    // would fail one of them.
    fake.colorScheme->say(ColorScheme::dark);
    EXPECT_TRUE(context->appearance().isDark());
    fake.colorScheme->say(ColorScheme::light);
    EXPECT_FALSE(context->appearance().isDark());
}

// Names and colours of CLIs come from the context's catalogue.
TEST_F(DesktopContextTest, CLINamesAndColoursComeFromTheCatalogue)
{
    const auto context = makeContext();
    EXPECT_EQ(context->cliLabel("claude"), "Claude Code");
    EXPECT_EQ(context->cliLabel("dsh"), "DeepSeek Harness");
    // Comparing rgb() values leaves the alpha channel out.
    EXPECT_EQ(context->brandColor(CLIKind("codex")).rgb(), QColor(0x10, 0xa3, 0x7f).rgb());
}

// Without a tray the window still opens and nothing is shown in a tray.
TEST_F(DesktopContextTest, NoTrayLeavesTheWindowReachable)
{
    auto context = makeContext();
    // Has to come after makeContext(), which replaces fake, and before the window is built.
    fake.tray->available = false;
    MainWindow window(makeApp(*context));
    window.show();
    EXPECT_FALSE(fake.tray->visible);
    EXPECT_TRUE(window.isVisible());
}

// Links leave the app only for http, https and mailto.
TEST(URLOpener, OnlyWebAndMailLinksLeaveTheApp)
{
    auto fake = test::fakePlatform();
    URLOpener& opener = *fake.services.urlOpener;
    EXPECT_TRUE(opener.open(QUrl("https://example.com/a")));
    EXPECT_TRUE(opener.open(QUrl("HTTP://example.com")));
    EXPECT_TRUE(opener.open(QUrl("mailto:owner@example.com")));
    for (const char* refused : {"file:///etc/passwd", "tolvane://session/1", "javascript:alert(1)", "ftp://example.com",
                                "relative/path", "https://", "mailto:"})
        EXPECT_FALSE(opener.open(QUrl(refused))) << refused;
    // Exactly the three accepted links were recorded, so none of the seven refused ones got
    // through.
    EXPECT_EQ(fake.urlOpener->opened.size(), 3);
}
