// The desktop header bar built from the application context: its texts, the
// rail toggle it reads from the context, the surface switch, and the actions
// request it posts on the context's notification hub.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/CrashLaunchContext.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneKit/models/header/SessionActionsRequest.h"
#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/header/SceneActivitySource.h"
#include "TolvaneKit/stores/header/SessionRailToggleSlot.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/components/rail/SessionRoundButton.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"
#include "TolvaneKit/views/header/SessionTitleSheet.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace tolvane;

namespace {

// Builds the desktop header bar on an application context wired to a simulated home server and
// checks what it shows and sends. A test makes a bar with makeBar, then changes shared state on
// the context, such as the session rows, the rail toggle or the offers for the menu, and reads the
// live bar again without rebuilding it. What leaves the bar is caught by signal spies, by an
// observer on the notification hub or in the crash breadcrumbs. The bar is built on the context,
// so it has to be gone before TearDown resets that context.
class SessionHeaderBarTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first, because baseUrl() just below is read from it to build
        // the API client.
        test::HomesimTest::SetUp();
        fake = test::fakePlatform();
        const APIClient api(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        AppContext::Parts parts{api};
        parts.clock = &clock;
        parts.appearance = &appearance;
        parts.recorder = &InteractionRecorder::shared();
        parts.catalog = &HarnessCatalogStore::shared();
        // The outbox is given this fixture's own temporary directory, which QTemporaryDir deletes
        // at the end, so stored errors do not carry over from one test to the next.
        parts.errors = std::make_unique<ErrorOutbox>(outbox.path(), api, &clock);
        // Moves the services out of the fake, so fake.services must not be used after this line.
        // The fake itself stays a member and lives as long as the context that now holds its
        // services.
        parts.platform = std::move(fake.services);
        context = std::make_unique<AppContext>(std::move(parts));
    }
    void TearDown() override
    {
        // The context goes before the base fixture is torn down, and before the clock and
        // appearance it was given by pointer, which are plain members and end later.
        context.reset();
        test::HomesimTest::TearDown();
    }
    // Makes a bar for `target` on the given surface; `canSwitch` decides whether it gets the
    // button to the other surface. The caller owns the bar and has to let it end inside the test
    // body, since it is built on *context and is given pointers to registry and scene.
    std::unique_ptr<SessionHeaderBar> makeBar(SessionWorkspaceSurface surface, bool canSwitch)
    {
        SessionHeaderBar::Session session{target, std::nullopt, surface, canSwitch};
        session.registry = &registry;
        session.breadcrumbs = breadcrumbs;
        auto bar = std::make_unique<SessionHeaderBar>(*context, session, &scene);
        bar->resize(760, 72);
        // The bar has to be shown, because isVisible() on a child such as the title sheet is true
        // only when its ancestors are visible too.
        bar->show();
        return bar;
    }

    // Machine, CLI and id match the rows headerRow("s-1", …) makes, which is how an update of the
    // title book reaches this bar.
    const SessionAccessTarget target{MachineID("server"), CLIKind("claude"), QStringLiteral("s-1"),
                                     QStringLiteral("Fix the build")};
    ManualClock clock;
    Appearance appearance;
    QTemporaryDir outbox;
    test::FakePlatform fake;
    ManualSceneActivity scene{false};
    std::unique_ptr<AppContext> context;
    SessionConversationWorkspaceRegistry registry;
    // Declared ahead of breadcrumbs, whose storage callbacks read and write this map through
    // `this`; members end in reverse order, so the map outlasts the fixture's hold on them. A key
    // that was not stored reads as an empty QByteArray.
    QHash<QString, QByteArray> crumbStore;
    std::shared_ptr<CrashLaunchContext> breadcrumbs = std::make_shared<CrashLaunchContext>(
        CrashLaunchContext::Storage{[this](const QString& key) { return crumbStore.value(key); },
                                    [this](const QString& key, const QByteArray& value) { crumbStore.insert(key, value); },
                                    [] {}},
        QStringLiteral("test.crash.marker"));
};

// One session row as the server would send it, for machine "server" and CLI "claude". `live` false
// stands for a saved session. Without a `restart` argument the key is left out altogether instead
// of being sent as null.
QJsonObject headerRow(const QString& id, bool live, const QJsonValue& restart = QJsonValue())
{
    QJsonObject row{{"machine", "server"}, {"machineName", "Server"}, {"cli", "claude"}, {"cliName", "Claude Code"},
                    {"id", id},           {"title", "Fix the build"}, {"live", live}, {"resumable", true},
                    {"local", false},     {"attached", false},      {"cwd", "/srv"}};
    if (!restart.isNull()) row.insert("restart", restart);
    return row;
}

TEST_F(SessionHeaderBarTest, TextsAndTheRailToggleFromTheContext)
{
    auto bar = makeBar(SessionWorkspaceSurface::conversation, true);
    auto* shell = bar->shell();
    // The registry's name for the machine, the catalogue's for the CLI.
    EXPECT_EQ(bar->subtitle(), QStringLiteral("Server \u00B7 Claude Code"));
    {
        // The machine id is not in the registry, so the subtitle falls back to the id itself,
        // while the CLI still gets its catalogue name. canSwitch is false, so no terminal button
        // is made at all.
        SessionHeaderBar::Session unknown{SessionAccessTarget{MachineID("nowhere"), CLIKind("claude"),
                                                              QStringLiteral("s-2"), QStringLiteral("Elsewhere")},
                                          std::nullopt, SessionWorkspaceSurface::conversation, false};
        SessionHeaderBar other(*context, unknown, &scene);
        EXPECT_EQ(other.subtitle(), QStringLiteral("nowhere \u00B7 Claude Code"));
        EXPECT_EQ(other.titleInfo().machineName, QStringLiteral("nowhere"));
        EXPECT_FALSE(other.shell()->findChild<QAbstractButton*>(QStringLiteral("session-header-terminal")));
    }
    EXPECT_EQ(shell->titleButton()->title(), QStringLiteral("Fix the build"));
    // No window has put a toggle in: "Hide sessions", and pressing does nothing.
    EXPECT_EQ(shell->leftButton()->accessibleName(), QStringLiteral("Hide sessions"));
    // Aims at the centre of circleRect() instead of the widget's own centre, which QTest would
    // take by default, so the press lands in the circle wherever it sits inside the widget.
    QTest::mouseClick(shell->leftButton(), Qt::LeftButton, {}, shell->leftButton()->circleRect().center().toPoint());

    int toggles = 0;
    context->railToggle().setToggle(SessionRailToggle{[&] { ++toggles; }, false, false});
    EXPECT_EQ(shell->leftButton()->accessibleName(), QStringLiteral("Show sessions"));
    QTest::mouseClick(shell->leftButton(), Qt::LeftButton, {}, shell->leftButton()->circleRect().center().toPoint());
    EXPECT_EQ(toggles, 1);
    // Only the third argument differs from the toggle before, and the name goes from "Show
    // sessions" to "Sessions". The toggle is replaced while the bar is alive, so the bar must
    // follow the slot and not read it once when built.
    context->railToggle().setToggle(SessionRailToggle{[&] { ++toggles; }, false, true});
    EXPECT_EQ(shell->leftButton()->accessibleName(), QStringLiteral("Sessions"));

    // The chat switches to the terminal and back.
    QSignalSpy switched(bar.get(), &SessionHeaderBar::surfaceSwitchRequested);
    auto* toTerminal = shell->findChild<QAbstractButton*>(QStringLiteral("session-header-terminal"));
    ASSERT_TRUE(toTerminal);
    EXPECT_EQ(toTerminal->accessibleName(), QStringLiteral("Switch to Terminal"));
    QTest::mouseClick(toTerminal, Qt::LeftButton);
    ASSERT_EQ(switched.size(), 1);
    EXPECT_EQ(switched[0][0].value<SessionWorkspaceSurface>(), SessionWorkspaceSurface::terminal);
    // The click is checked by its signal alone; the test then sets the surface itself, in the role
    // of the bar's owner. The button found next has another object name, so toTerminal must not be
    // used from here on.
    bar->setSurface(SessionWorkspaceSurface::terminal, true);
    auto* toChat = shell->findChild<QAbstractButton*>(QStringLiteral("session-header-chat"));
    ASSERT_TRUE(toChat);
    EXPECT_EQ(toChat->accessibleName(), QStringLiteral("Switch to Chat"));
    bar->setSurface(SessionWorkspaceSurface::terminal, false);
    // findChild also returns hidden children, so hiding the button would not be enough: it must
    // have left the shell's child tree by the time setSurface returns.
    EXPECT_FALSE(shell->findChild<QAbstractButton*>(QStringLiteral("session-header-chat")));

    // The title opens the information sheet.
    QTest::mouseClick(shell->titleButton(), Qt::LeftButton);
    EXPECT_TRUE(shell->isTitleSheetShown());
    EXPECT_TRUE(bar->titleSheet()->isVisible());
    EXPECT_EQ(bar->titleSheet()->info().sessionID, QStringLiteral("s-1"));
}

TEST_F(SessionHeaderBarTest, MorePostsTheActionsRequestWithItsBox)
{
    auto bar = makeBar(SessionWorkspaceSurface::terminal, true);
    // The rail's row says the session works (what the title book hears from the rail).
    QJsonObject row = headerRow("s-1", true);
    row.insert("activity", QJsonObject{{"state", "working"}});
    // This row supplies isWorking in the box checked below, while inTerminal comes from the
    // surface passed to makeBar. It has to be in place before the click that posts the box.
    context->sessionTitles().update({FleetSearchSession::fromJson(row, "t")});
    QList<SessionActionsRequest> received;
    QObject listener;
    context->notifications().observe(SessionActionsRequest::notificationName(), &listener,
                                     [&](const QVariant& object, const QVariantMap& info) {
                                         // read() gives nothing for a notification it cannot turn
                                         // into a request, so the list counts well-formed requests
                                         // and not bare notifications.
                                         if (auto r = SessionActionsRequest::read(object, info)) received.append(*r);
                                     });
    QSignalSpy chosen(bar.get(), &SessionHeaderBar::headerActionChosen);
    QTest::mouseClick(bar->shell()->moreButton(), Qt::LeftButton);
    ASSERT_EQ(received.size(), 1);
    // The press opens no menu in the shell itself; the posted request, with the target and the
    // box, is what a listener would build a menu from.
    EXPECT_FALSE(bar->shell()->isMenuShown());
    EXPECT_EQ(received[0].target, target);
    ASSERT_TRUE(received[0].box);
    EXPECT_TRUE(received[0].box->context().inTerminal);
    EXPECT_TRUE(received[0].box->context().isWorking);
    EXPECT_FALSE(received[0].box->showHelperTraffic());
    // Running an action on the box leads back to the bar, which reports it through
    // headerActionChosen with the same action id.
    received[0].box->run(SessionActionID::Case::stopTurn);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].value<SessionActionID>(), SessionActionID(SessionActionID::Case::stopTurn));
    // A box that outlives its header runs nothing.
    auto box = received[0].box;
    bar.reset();
    box->run(SessionActionID::Case::stopTurn);
}

// Two outcomes must stay apart: an empty status for a saved session, and a present status with the
// state unknown for one that is unlisted or live without activity. One bar goes through all the
// rows, so each update has to be worked out afresh.
TEST_F(SessionHeaderBarTest, StatusIsNoneForASavedSessionAndUnknownForALiveOneWithoutActivity)
{
    auto bar = makeBar(SessionWorkspaceSurface::terminal, true);
    ASSERT_TRUE(bar->status());
    EXPECT_EQ(bar->status()->state, SessionActivity::State::unknown) << "unlisted: unknown";
    context->sessionTitles().update({FleetSearchSession::fromJson(headerRow("s-1", false), "t")});
    EXPECT_FALSE(bar->status()) << "a saved session shows none";
    EXPECT_FALSE(bar->titleSheet()->info().activity);
    QJsonObject savedWorking = headerRow("s-1", false);
    savedWorking.insert("activity", QJsonObject{{"state", "working"}});
    context->sessionTitles().update({FleetSearchSession::fromJson(savedWorking, "t")});
    EXPECT_FALSE(bar->status()) << "a saved row shows none, whatever activity it carries";
    // Comes straight after a saved row that carried "working", so a state kept from the earlier
    // row would show up here instead of unknown.
    context->sessionTitles().update({FleetSearchSession::fromJson(headerRow("s-1", true), "t")});
    ASSERT_TRUE(bar->status());
    EXPECT_EQ(bar->status()->state, SessionActivity::State::unknown);
    QJsonObject liveWorking = headerRow("s-1", true);
    liveWorking.insert("activity", QJsonObject{{"state", "working"}});
    context->sessionTitles().update({FleetSearchSession::fromJson(liveWorking, "t")});
    ASSERT_TRUE(bar->status());
    EXPECT_EQ(bar->status()->state, SessionActivity::State::working) << "a live row's activity";
    EXPECT_TRUE(bar->titleSheet()->info().activity);
}

TEST_F(SessionHeaderBarTest, OnlyARestartingRowDimsTheBar)
{
    auto bar = makeBar(SessionWorkspaceSurface::conversation, false);
    struct Case {
        const char* state;
        bool dimmed;
    };
    // "restarting" stands at both ends: the last case proves that the effect can be made again
    // after it was taken off, and it leaves the bar dimmed for the empty update after the loop.
    for (const Case c : {Case{"restarting", true}, Case{"still_starting", false}, Case{"failed", false}, Case{"restarting", true}}) {
        SCOPED_TRACE(c.state);
        context->sessionTitles().update({FleetSearchSession::fromJson(
            headerRow("s-1", true, QJsonObject{{"state", c.state}, {"since", "2026-12-17T10:00:00Z"}}), "t")});
        EXPECT_EQ(bar->isRestarting(), c.dimmed);
        // qobject_cast gives null both for no effect and for one of another type, so a bar that is
        // not dimmed must carry no opacity effect at all, not one set to 1.0.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(bar->graphicsEffect());
        EXPECT_EQ(effect != nullptr, c.dimmed);
        if (effect) {
            EXPECT_DOUBLE_EQ(effect->opacity(), 0.6);
        }
    }
    context->sessionTitles().update({});
    EXPECT_FALSE(bar->graphicsEffect()) << "no row: not restarting";
}

TEST_F(SessionHeaderBarTest, TheRailButtonLeavesHideOrShowBreadcrumbs)
{
    // The launch has to begin before the first press, because the crumbs are read back from the
    // current launch marker at the end. makeBar hands this same object to the bar.
    breadcrumbs->begin("1.0", "linux", "desktop", clock.now());
    auto bar = makeBar(SessionWorkspaceSurface::terminal, true);
    int toggles = 0;
    bar->pressRail(); // no toggle: "show_mac", nothing else
    context->railToggle().setToggle(SessionRailToggle{[&] { ++toggles; }, true, false});
    bar->pressRail();
    context->railToggle().setToggle(SessionRailToggle{[&] { ++toggles; }, false, false});
    bar->pressRail();
    // With the second argument true the crumb was "hide_mac" two presses ago; with the third true
    // as well it is "show_mac", so the third one decides.
    context->railToggle().setToggle(SessionRailToggle{[&] { ++toggles; }, true, true});
    bar->pressRail();
    // Four presses but three toggles: the first came before any toggle was set, and still left its
    // crumb.
    EXPECT_EQ(toggles, 3);
    const std::optional<CrashLaunchMarker> marker = breadcrumbs->currentLaunchMarker();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->breadcrumbs, (QStringList{"rail:show_mac", "rail:hide_mac", "rail:show_mac", "rail:show_mac"}));
}

TEST_F(SessionHeaderBarTest, TheChatsSwitchesTravelInTheBoxOfTheMoreButton)
{
    // The window's conversation offers (the window test drives the whole
    // path); here what the bar makes of them: the switches' values in the
    // box the more button posts, and what running the box does.
    Preferences().remove(SessionHeaderBar::showToolStepsKey);
    QList<SessionActionsRequest> received;
    QObject listener;
    context->notifications().observe(SessionActionsRequest::notificationName(), &listener,
                                     [&](const QVariant& object, const QVariantMap& info) {
                                         if (auto r = SessionActionsRequest::read(object, info)) received.append(*r);
                                     });
    SessionHeaderMenuContext offers;
    offers.canSelectMessages = true;
    // Assigning false still offers the switch, in its off position, as the list checked below
    // shows.
    offers.showHelperTraffic = false;
    // Lists the menu items that are switches, as "title: on" or "title: off". isOn is optional: an
    // item without it is a plain action and is skipped, while `*item.isOn` is the position.
    const auto switches = [](const SessionHeaderMenuBox& box) {
        QStringList shown;
        for (const SessionActionItem& item : SessionHeaderMenu::extras(box.context()))
            if (item.isOn) shown.append(item.title() + (*item.isOn ? QStringLiteral(": on") : QStringLiteral(": off")));
        return shown;
    };

    auto chat = makeBar(SessionWorkspaceSurface::conversation, true);
    chat->setMenuContext(offers);
    QSignalSpy traffic(chat.get(), &SessionHeaderBar::helperTrafficChanged);
    QTest::mouseClick(chat->shell()->moreButton(), Qt::LeftButton);
    ASSERT_EQ(received.size(), 1);
    std::shared_ptr<SessionHeaderMenuBox> box = received[0].box;
    ASSERT_TRUE(box);
    EXPECT_EQ(switches(*box), (QStringList{"Show helper traffic: off", "Show tool steps: off"}));
    ASSERT_TRUE(box->showHelperTraffic());
    // Running the action flips the value from false to true, and the signal carries the new value.
    box->run(SessionActionID::Case::showHelperTraffic);
    ASSERT_EQ(traffic.size(), 1);
    EXPECT_TRUE(traffic[0][0].toBool());
    EXPECT_TRUE(box->showHelperTraffic()->get()) << "the binding reads the bar's value";
    box->showHelperTraffic()->set(false);
    box->showHelperTraffic()->set(false); // no change, no signal
    // Two signals in all: one from the run that turned it on and one from the first set(false).
    // The second set(false) finds the value already false.
    EXPECT_EQ(traffic.size(), 2);
    box->run(SessionActionID::Case::showToolSteps);
    EXPECT_TRUE(Preferences().boolean(SessionHeaderBar::showToolStepsKey, false)) << "stored for every conversation";
    QTest::mouseClick(chat->shell()->moreButton(), Qt::LeftButton);
    ASSERT_EQ(received.size(), 2);
    // The new box mixes both sources: helper traffic is off again through the binding, and tool
    // steps are on because the run stored the preference.
    EXPECT_EQ(switches(*received[1].box), (QStringList{"Show helper traffic: off", "Show tool steps: on"}));

    // A terminal under the same offers shows neither switch.
    auto terminal = makeBar(SessionWorkspaceSurface::terminal, true);
    terminal->setMenuContext(offers);
    QTest::mouseClick(terminal->shell()->moreButton(), Qt::LeftButton);
    ASSERT_EQ(received.size(), 3);
    // The tool steps preference is still stored as true here, so the list is empty because of the
    // surface and not because the switch is off.
    EXPECT_TRUE(switches(*received[2].box).isEmpty());
    EXPECT_FALSE(received[2].box->showHelperTraffic());
    // Clears the stored true so that it does not reach another test. A failed ASSERT above would
    // skip this line, and the same removal at the start covers that case.
    Preferences().remove(SessionHeaderBar::showToolStepsKey);
}

} // namespace
