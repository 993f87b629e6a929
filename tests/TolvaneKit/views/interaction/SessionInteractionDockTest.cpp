// The interaction dock over the stand-in server's demo prompts: its height
// rules, a reuse for another session that clears the old session's prompt
// and text before polling, no polling for "openrouter" or an inactive tab,
// the reconnecting row, and the screens of a choice, a text, a notice and a
// sign-in card.
#include "TolvaneKit/components/TNCard.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/header/SceneActivitySource.h"
#include "TolvaneKit/stores/interaction/SessionInteractionStore.h"
#include "TolvaneKit/views/interaction/SessionInteractionCard.h"
#include "TolvaneKit/views/interaction/SessionInteractionView.h"
#include "TolvaneKit/views/interaction/SessionSignInView.h"
#include "homesim/demo/InteractionDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Saves a picture of the widget beside the test binary, and a second copy under
// TOLVANE_SCREENS_DIR when that variable is set. The name becomes the end of the file name, so two
// calls with the same name overwrite each other.
void interactionScreen(QWidget* widget, const QString& name)
{
    // qWait keeps the event loop running, so pending layout and paint events are handled before
    // the grab.
    QTest::qWait(100);
    const QPixmap picture = widget->grab();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    picture.save(dir + QStringLiteral("/session-interaction-") + name + QStringLiteral(".png"));
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        picture.save(screens + QStringLiteral("/session-interaction-") + name + QStringLiteral(".png"));
    }
}

// Holds what a dock borrows: the clock, the scene and the client. The views get pointers or a
// reference to these members, so a view must be gone before the fixture is. A local unique_ptr in
// the test body meets that.
class SessionInteractionDock : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        // The second argument receives a handler and may wrap it; here it hands the handler back
        // unchanged.
        homesim::installInteractionDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        clock.setNow(QDateTime::currentDateTimeUtc());
        // The client is built here and not with the fixture, because baseUrl() is read after the
        // base SetUp has run. That is why the member is an optional.
        client.emplace(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
    }
    // Builds a dock with a fixed size and shows it. Showing matters: isVisible() on a child is
    // true only while its parents are shown too, and the tests ask that of the buttons and the
    // reconnecting row.
    std::unique_ptr<SessionInteractionView> dock(const SessionConversationTarget& target, bool docked = true)
    {
        SessionInteractionView::Services services;
        services.clock = &clock;
        services.scene = &scene;
        services.online = [] { return true; };
        auto view = std::make_unique<SessionInteractionView>(*client, target, true, true, docked, services);
        view->resize(560, 520);
        view->show();
        return view;
    }
    // Counts the GET requests that carry this session's id. Tests take the count before a step and
    // compare afterwards, so polls for other sessions do not disturb the result.
    qsizetype gets(const QString& id)
    {
        qsizetype n = 0;
        for (const auto& r : server().requestsTo("/api/home/chat/interaction"))
            if (r.method == "GET" && r.queryValue("id") == id) ++n;
        return n;
    }

    ManualClock clock;
    ManualSceneActivity scene{true};
    std::optional<APIClient> client;
};

TEST(SessionInteractionDockRules, DetailsAndCardCaps)
{
    // Going from 3 to 5 in the second argument takes 50 off the height, 122 to 72, while the flag
    // lifts the same case to 140.
    EXPECT_EQ(SessionInteractionView::detailsMaxHeight(400, 3, false), 122);
    EXPECT_EQ(SessionInteractionView::detailsMaxHeight(400, 5, false), 72);
    EXPECT_EQ(SessionInteractionView::detailsMaxHeight(400, 5, true), 140);
    EXPECT_EQ(SessionInteractionView::detailsMaxHeight(std::nullopt, 1, false), std::nullopt);
    // 692 is 800 less the 100 between 300 and 200, less 8 more. The same sum for the next case is
    // negative, 100 - 250 - 8 = -158, and the expected result is 80, so the cap has a floor.
    EXPECT_EQ(SessionInteractionView::cardCap(800, 300, 200), 692);
    EXPECT_EQ(SessionInteractionView::cardCap(100, 300, 50), 80);
    EXPECT_EQ(SessionInteractionView::cardCap(std::nullopt, 300, 200), std::nullopt);
    // A zero in any of the three places counts as not measured yet, like a missing height: the
    // result is no cap at all, not the floor of 80.
    EXPECT_EQ(SessionInteractionView::cardCap(0, 300, 200), std::nullopt);
    EXPECT_EQ(SessionInteractionView::cardCap(800, 0, 200), std::nullopt);
    EXPECT_EQ(SessionInteractionView::cardCap(800, 300, 0), std::nullopt);
}

TEST_F(SessionInteractionDock, AnotherSessionClearsTheOldPromptAndTextBeforeItsFirstPoll)
{
    auto view = dock({"studio-mac", "claude", "s-notarize"});
    // No clock step is needed here: the first poll goes out by itself once the dock exists.
    ASSERT_TRUE(test::waitUntil([&] { return view->card() != nullptr; }));
    EXPECT_TRUE(view->isGlass());
    QTest::keyClicks(view->card()->answerField(), "v2.4");
    EXPECT_EQ(view->text(), "v2.4");
    interactionScreen(view.get(), "text");

    // The answer of the old session's next poll must not land on the new one.
    const qsizetype before = gets("s-logrotate");
    // Kept for comparing addresses and not for use, since the switch may destroy the old view.
    const SessionSignInView* oldSignIn = view->signInView();
    // The checks that follow run without returning to the event loop. They therefore see what
    // setTarget itself clears, before any answer for either session can be handled.
    view->setTarget({"server", "codex", "s-logrotate"});
    EXPECT_NE(view->signInView(), oldSignIn); // the sign-in card is the new session's
    EXPECT_FALSE(view->store()->interaction());
    EXPECT_FALSE(view->card());
    EXPECT_EQ(view->text(), "");
    EXPECT_FALSE(view->isGlass());
    ASSERT_TRUE(test::waitUntil([&] { return gets("s-logrotate") == before + 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return view->card() != nullptr; }));
    // The prompt's id shows that the card belongs to the new session, which a card merely being
    // there would not.
    EXPECT_EQ(view->card()->prompt().id, "ip-logrotate-1");
    EXPECT_TRUE(view->refreshButton()->isVisible());
    EXPECT_FALSE(view->dismissButton()->isVisible());
    interactionScreen(view.get(), "choice");

    // Back to the first session: polled again from a clean state.
    view->setTarget({"studio-mac", "claude", "s-notarize"});
    EXPECT_FALSE(view->card());
    ASSERT_TRUE(test::waitUntil([&] { return view->card() != nullptr; }));
    // The "v2.4" typed earlier must not come back with the session: its text was dropped by the
    // switch, not stored.
    EXPECT_EQ(view->card()->answerField()->text(), "");
}

TEST_F(SessionInteractionDock, NothingIsPolledForOpenRouterOrAnInactiveTab)
{
    auto hosted = dock({"server", "openrouter", "or-1"});
    QTest::qWait(50);
    // Three steps of 2000 ms give a poll timer several chances to come due.
    for (int i = 0; i < 3; ++i) clock.advance(2000);
    EXPECT_EQ(gets("or-1"), 0);

    auto view = dock({"studio-mac", "claude", "s-a11y"});
    ASSERT_TRUE(test::waitUntil([&] { return view->card() != nullptr; }));
    EXPECT_TRUE(view->dismissButton()->isVisible());
    interactionScreen(view.get(), "notice");
    view->setTabActive(false);
    // Counted after the tab went inactive, so polls made while it was active are already included.
    const qsizetype before = gets("s-a11y");
    for (int i = 0; i < 3; ++i) clock.advance(2000);
    // Gives a request wrongly sent by the clock steps time to reach the server before the count is
    // compared.
    QTest::qWait(50);
    EXPECT_EQ(gets("s-a11y"), before);
    EXPECT_TRUE(view->card()); // kept while the tab rests
    view->setTabActive(true);
    // The clock is not moved here, so the extra poll comes from the tab turning active and not
    // from an interval running out.
    ASSERT_TRUE(test::waitUntil([&] { return gets("s-a11y") == before + 1; }));

    // "Dismiss" takes the notice away at once.
    QTest::mouseClick(view->dismissButton(), Qt::LeftButton);
    // Read straight after the click, before the server's reply can be handled: the prompt is
    // removed locally first and the request follows.
    EXPECT_FALSE(view->store()->interaction());
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/chat/interaction/dismiss").size() == 1; }));
    // Leaves time for the reply to be handled, since a failed dismissal would show up as an error
    // or a returning card only then.
    QTest::qWait(50);
    EXPECT_FALSE(view->store()->error());
    EXPECT_FALSE(view->card());
}

TEST_F(SessionInteractionDock, ThreeFailedPollsOverEightSecondsShowTheReconnectingRow)
{
    auto view = dock({"server", "claude", "sim-poll-html"});
    // The first failure arrives without a clock step, and one failure alone must not show the row.
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->pollFailureCount() == 1; }));
    EXPECT_FALSE(view->reconnectingRow()->isVisible());
    // The clock moves inside the condition, so each try adds one second and lets the next poll
    // come due, while the waiting in between lets its answer arrive. The loop ends at the third
    // failure.
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(1000);
        return view->store()->pollFailureCount() >= 3;
    }));
    ASSERT_TRUE(view->reconnectingRow()->isVisible());
    // The polls of this session have failed from the start, so the glass panel here comes from the
    // reconnecting row and not from a prompt.
    EXPECT_TRUE(view->isGlass());
    // "Retry" asks at once.
    const qsizetype before = gets("sim-poll-html");
    // The clock stands still from here on, so one more request can be put down to the button.
    QTest::mouseClick(view->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return gets("sim-poll-html") == before + 1; }));
}

TEST_F(SessionInteractionDock, TheSignInCardOffersTheCheckedLink)
{
    SessionSignInView::Services services;
    services.clock = &clock;
    services.scene = &scene;
    services.online = [] { return true; };
    // Built directly and not through dock(), so the sign-in card is tested without the interaction
    // polling around it.
    SessionSignInView view(*client, {"server", "claude", "s-grafana"}, QString(), false, false, services);
    view.resize(520, 200);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.card() != nullptr; }));
    EXPECT_TRUE(view.findChild<QWidget*>("provider-sign-in-open"));
    EXPECT_FALSE(view.retryLinkButton());
    interactionScreen(&view, "sign-in");
    // Leaving the active window clears the card; coming back asks at once.
    const qsizetype before = server().requestsTo("/api/home/auth/status").size();
    // The card must be gone as soon as setActive returns, as no events are processed before the
    // check.
    scene.setActive(false);
    EXPECT_FALSE(view.card());
    scene.setActive(true);
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/auth/status").size() == before + 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return view.card() != nullptr; }));

    // An answer for another session stops the checks.
    server().script("GET", "/api/home/auth/status",
                    homesim::SimResponse::json(QJsonObject{{"machine", "server"}, {"cli", "claude"}, {"id", "s-other"},
                                                           {"state", "expired"}, {"label", "L"}, {"detail", ""}}));
    clock.advance(SessionSignInView::kCheckIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return view.error() == SessionSignInView::kMismatchError; }));
    EXPECT_FALSE(view.card());
    const qsizetype stopped = server().requestsTo("/api/home/auth/status").size();
    // Three more intervals pass; an unchanged count shows that the checks have ended and are not
    // just delayed.
    for (int i = 0; i < 3; ++i) clock.advance(SessionSignInView::kCheckIntervalMs);
    QTest::qWait(50);
    EXPECT_EQ(server().requestsTo("/api/home/auth/status").size(), stopped);
}

} // namespace
} // namespace tolvane

namespace tolvane {
namespace {

// Grey value of one pixel from 0 for black to 255 for white, so a stronger shadow gives a smaller
// number.
int dockShadowLightness(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

} // namespace

TEST_F(SessionInteractionDock, TheGlassPanelCastsItsShadowUpwards)
{
    auto view = dock({"server", "codex", "s-logrotate"});
    // A plain white background gives the area around the panel a known value of 255, so anything
    // darker there is shadow.
    view->setAutoFillBackground(true);
    QPalette light = view->palette();
    light.setColor(QPalette::Window, Qt::white);
    view->setPalette(light);
    ASSERT_TRUE(test::waitUntil([&] { return view->card() != nullptr; }));
    ASSERT_TRUE(view->isGlass());
    QTest::qWait(50);
    const QRect panel = view->panelRect();
    // Room for the shadow is kept on both sides of the panel.
    ASSERT_GE(panel.top(), 15);
    const QImage image = view->grab().toImage();
    const int x = panel.center().x();
    const int white = 255;
    // Just above the panel the shadow is darkest and fades outwards; the
    // same distance below the panel is lighter, since the shadow rises.
    const int above = dockShadowLightness(image, x, panel.top() - 3);
    const int farAbove = dockShadowLightness(image, x, panel.top() - 14);
    const int below = dockShadowLightness(image, x, panel.bottom() + 3);
    // Above the panel the value must be under 225, a visible shadow, while the picture's top row
    // may be no darker than 245.
    EXPECT_LT(above, white - 30);
    EXPECT_LT(above, farAbove);
    EXPECT_LT(above, below);
    EXPECT_GE(dockShadowLightness(image, x, 0), white - 10) << "the shadow ends inside its room";

    // Without a prompt there is no panel and no shadow.
    view->setTarget({"server", "claude", "s-grafana"});
    ASSERT_FALSE(view->isGlass());
    // Applies the pending layout at once, so the grab shows the dock without its panel and not the
    // old geometry.
    view->layout()->activate();
    const QImage plain = view->grab().toImage();
    // The dock may shrink to fewer than 20 rows without a panel; the min keeps y inside the
    // picture.
    for (int y = 0; y < std::min(plain.height(), 20); ++y)
        EXPECT_GE(dockShadowLightness(plain, x, y), white - 10) << y;
}

} // namespace tolvane
