// The session's prompts in the main window as the owner meets them: the demo
// session's CLI choice shows above the composer, one click answers it and the
// card leaves on the server's receipt; a prompt that expires on screen is
// disabled within a second of the clock; an inactive window polls nothing;
// the signed-out demo session shows its sign-in card in the chat and in the
// terminal, and a retry asks again at once.
#include "TolvaneKit/components/TNCard.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/models/chat/SessionConversationChronology.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/interaction/SessionInteractionStore.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/interaction/SessionInteractionCard.h"
#include "TolvaneKit/views/interaction/SessionInteractionOptionRow.h"
#include "TolvaneKit/views/interaction/SessionInteractionView.h"
#include "TolvaneKit/views/interaction/SessionSignInView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/terminal/CLISignedOutNotice.h"
#include "TolvaneMac/terminal/RemoteTerminalView.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Drives a real main window against the simulated home server and checks how a session's prompts
// and sign-in cards appear, get answered, expire and rest. Each test calls openWindow() first,
// then opens a chat or terminal tab and reads the view mounted in it. The stores run on the
// fixture's clock, so a test moves time itself and uses waitUntil for replies that arrive through
// the event loop. What was sent is judged from the server's request log, mostly by comparing a
// count taken before a step with the count after it.
class SessionInteractionWindow : public test::AppShellTest {
protected:
    // The factory has to be in the registry before a chat opens, because the stores it builds are
    // the ones that follow the test's clock. The rail preference is cleared here as well as in
    // TearDown, so a value left by an earlier run can't change the window's layout.
    void SetUp() override
    {
        AppShellTest::SetUp();
        Preferences().remove(MainWindowContent::railHiddenKey);
        storeDemoSession(false);
        SessionConversationStore::Services services;
        // A pointer to the fixture's own clock: stores made with it must be gone before the
        // fixture is, which is why TearDown resets the registry.
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    // Undoes the setup from the outside in: the window and its views go first, then the shared
    // workspaces they used, then the factory, and the base fixture last. The registry is shared by
    // the whole process, so a factory left in it would hand the next test a pointer to this test's
    // dead clock.
    void TearDown() override
    {
        window.reset();
        Preferences().remove(MainWindowContent::railHiddenKey);
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        AppShellTest::TearDown();
    }
    // Starts the clock at the real time, since the demo session's times are real ones and a
    // prompt's expiry is compared with them. The machine refresh runs to its end before the window
    // is built. Waiting for activation matters because an inactive window doesn't poll, so a test
    // would wait in vain for its first prompt.
    void openWindow()
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 860);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Selects the conversation tab, then looks for the chat view inside the surface mounted for
    // that tab. Returns null when the view or its dock isn't there, so callers assert the result
    // before using it. The tab stays selected afterwards.
    SessionInteractionView* openChat(const SessionAccessTarget& target)
    {
        const SelectedTerminal tab = SelectedTerminal::conversation(target);
        window->content()->state().setSelected(tab);
        auto* view = window->content()->detail()->surface(tab)->findChild<MacSessionConversationView*>();
        if (!view || !view->dock()) return nullptr;
        return view->dock()->interactionView();
    }
    // The one id fills both of the target's last two fields.
    static SessionAccessTarget access(const char* machine, const char* cli, const char* id)
    {
        return SessionAccessTarget{MachineID(QString::fromLatin1(machine)), CLIKind(QString::fromLatin1(cli)),
                                   QString::fromLatin1(id), QString::fromLatin1(id)};
    }
    // Counts reads only: an answer is posted to the same path and would otherwise be taken for a
    // poll. The count covers everything since the server started logging, so tests compare it with
    // an earlier value.
    qsizetype interactionGets(const QString& id)
    {
        qsizetype n = 0;
        for (const auto& r : server().requestsTo(QStringLiteral("/api/home/chat/interaction")))
            if (r.method == "GET" && r.queryValue(QStringLiteral("id")) == id) ++n;
        return n;
    }
    qsizetype statusGets(const QString& id)
    {
        qsizetype n = 0;
        for (const auto& r : server().requestsTo(QStringLiteral("/api/home/auth/status")))
            if (r.queryValue(QStringLiteral("id")) == id) ++n;
        return n;
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(SessionInteractionWindow, TheDemoChoiceIsAnsweredByAClickAndLeavesOnTheReceipt)
{
    openWindow();
    SessionInteractionView* prompts = openChat(access("server", "codex", "s-logrotate"));
    ASSERT_TRUE(prompts);
    ASSERT_TRUE(test::waitUntil([&] { return prompts->card() != nullptr; }));
    SessionInteractionCard* card = prompts->card();
    EXPECT_EQ(card->headingLabel()->text(), "Rotate the home server logs now?");
    ASSERT_EQ(card->optionRows().size(), 3);
    EXPECT_TRUE(prompts->isVisible());
    EXPECT_TRUE(card->isVisible());
    // The card can be on screen before its rows accept input, and a click on a disabled row would
    // do nothing.
    ASSERT_TRUE(test::waitUntil([&] { return card->optionRows().first()->isEnabled(); }));

    QTest::mouseClick(card->optionRows().first(), Qt::LeftButton);
    // The receipt removes the prompt at once.
    ASSERT_TRUE(test::waitUntil([&] { return !prompts->store()->isSending() && !prompts->card(); }));
    // The polls share this path, so the answer is picked out by its method. Exactly one may be
    // there: a single click must not send twice.
    QList<homesim::SimRequest> posts;
    for (const auto& r : server().requestsTo(QStringLiteral("/api/home/chat/interaction")))
        if (r.method == "POST") posts.append(r);
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject body = posts.first().json().toObject();
    EXPECT_EQ(body.value("interactionId").toString(), "ip-logrotate-1");
    EXPECT_EQ(body.value("action").toString(), "select");
    EXPECT_EQ(body.value("optionId").toString(), "now");
    // A choice from the list is sent by its option id alone, with no text beside it.
    EXPECT_FALSE(body.contains("text"));
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(body.value("requestId").toString())
                    .hasMatch());
    EXPECT_FALSE(prompts->store()->error());

    // The next poll brings what the CLI shows next: the notice, with "Dismiss".
    ASSERT_TRUE(test::waitUntil([&] {
        // The clock moves two seconds on every try, so a poll keeps falling due until the second
        // prompt has arrived.
        clock.advance(2000);
        return prompts->card() && prompts->card()->prompt().id == "ip-logrotate-2";
    }));
    EXPECT_TRUE(prompts->dismissButton()->isVisible());
    EXPECT_EQ(prompts->card()->findChild<QLabel*>("session-interaction-terminal-notice")->text(),
              "Input is needed in the terminal. This prompt can't be answered from Chat yet.");
}

TEST_F(SessionInteractionWindow, APromptExpiringOnScreenIsDisabledWithinASecondOfTheClock)
{
    openWindow();
    SessionInteractionView* prompts = openChat(access("studio-mac", "claude", "s-notarize"));
    ASSERT_TRUE(prompts);
    ASSERT_TRUE(test::waitUntil([&] { return prompts->card() != nullptr; }));
    const QString expiresAt = prompts->store()->interaction()->expiresAt;
    const double expiry = *SessionConversationChronology::seconds(expiresAt);
    // The expiry is parsed to seconds and compared in milliseconds. With 90,000 ms left, the first
    // advance of 89,999 stops 1 ms short of it, and the next of 1,001 ends 1,000 ms past it.
    const qint64 untilExpiry = qint64(expiry * 1000) - clock.now().toMSecsSinceEpoch();
    ASSERT_GT(untilExpiry, 60'000);
    ASSERT_TRUE(prompts->cardEnabled());
    // Polls from here on read the demo's real time and are refused as stale:
    // the prompt stays on screen.
    clock.advance(untilExpiry - 1);
    ASSERT_TRUE(prompts->card());
    EXPECT_TRUE(prompts->card()->answerField()->isEnabled());
    EXPECT_FALSE(prompts->statusLine()->isVisible());
    // One second past the last moment it was current, without a refresh.
    clock.advance(1001);
    ASSERT_TRUE(prompts->card());
    // Read straight after the advance with no wait, so the card must already be disabled when
    // advance() returns.
    EXPECT_FALSE(prompts->card()->answerField()->isEnabled());
    EXPECT_TRUE(prompts->statusLine()->isVisible());
    EXPECT_EQ(prompts->statusLine()->text(), "Prompt expired. Refresh to check again.");
}

TEST_F(SessionInteractionWindow, AnInactiveWindowSendsNoPoll)
{
    openWindow();
    SessionInteractionView* prompts = openChat(access("server", "claude", "s-docs-search"));
    ASSERT_TRUE(prompts);
    ASSERT_TRUE(test::waitUntil([&] { return prompts->card() != nullptr; }));
    clock.advance(2000);
    // A second read proves that polling is running; without it, the silence checked below would
    // prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return interactionGets("s-docs-search") >= 2; }));

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The view learns of the lost activation through events, so the baseline is taken only once
    // its poll key shows the inactive state.
    ASSERT_TRUE(test::waitUntil([&] { return prompts->pollKey().endsWith(":false"); }));
    const qsizetype before = interactionGets("s-docs-search");
    // Ten seconds in steps of two, the same step that brought a poll while the window was active.
    // The short real wait then lets any request that was sent reach the server's log.
    for (int i = 0; i < 5; ++i) clock.advance(2000);
    QTest::qWait(50);
    EXPECT_EQ(interactionGets("s-docs-search"), before);
    // Back to the window: a poll at once, and the prompt was kept meanwhile.
    EXPECT_TRUE(prompts->card());
    QApplication::setActiveWindow(window.get());
    // The clock stands still here, so the one new read can only come from the activation.
    ASSERT_TRUE(test::waitUntil([&] { return interactionGets("s-docs-search") == before + 1; }));
}

TEST_F(SessionInteractionWindow, TheSignedOutSessionShowsItsSignInCardInChatAndTerminal)
{
    openWindow();
    const SessionAccessTarget target = access("server", "claude", "s-grafana");
    SessionInteractionView* prompts = openChat(target);
    ASSERT_TRUE(prompts);
    ASSERT_TRUE(test::waitUntil([&] { return prompts->signInView()->card() != nullptr; }));
    EXPECT_TRUE(prompts->signInView()->card()->isVisible());
    EXPECT_TRUE(prompts->signInView()->findChild<QWidget*>("provider-sign-in-open"));
    // The sign-in card stands alone: no prompt card is shown for this session.
    EXPECT_FALSE(prompts->card());

    // Opening the terminal also selects its tab, so the surface is looked up through the new
    // selection.
    window->content()->openTerminal(target, std::nullopt);
    ASSERT_TRUE(window->content()->state().selected()->isRemote());
    auto* terminal =
        window->content()->detail()->surface(*window->content()->state().selected())->findChild<RemoteTerminalView*>();
    ASSERT_TRUE(terminal);
    ASSERT_TRUE(terminal->signInView());
    ASSERT_TRUE(test::waitUntil([&] { return terminal->signInView()->card() != nullptr; }));
    EXPECT_TRUE(terminal->signInView()->card()->isVisible());
    EXPECT_EQ(terminal->signInView()->status()->label, "Claude needs you to sign in again");
}

TEST_F(SessionInteractionWindow, ASignInPromptWhoseLinkCheckFailsOffersARetryThatAsksAtOnce)
{
    // Scripted before the window opens, so that the very first status check already fails.
    server().script("GET", QStringLiteral("/api/home/auth/status"),
                    homesim::SimResponse::html("<html>Internal Server Error</html>", 500), -1);
    openWindow();
    SessionInteractionView* prompts = openChat(access("studio-mac", "claude", "s-widgets"));
    ASSERT_TRUE(prompts);
    ASSERT_TRUE(test::waitUntil([&] { return prompts->card() != nullptr; }));
    EXPECT_TRUE(prompts->card()->answerField()->objectName() == "session-interaction-callback-field");
    SessionSignInView* signIn = prompts->signInView();
    // Each try moves the clock one second, so the view's repeated checks come due and fail until
    // it gives up and shows the row.
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(1000);
        return signIn->unavailableRow() != nullptr;
    }));
    EXPECT_EQ(signIn->error(), SessionSignInView::kUnavailableError);
    const qsizetype before = statusGets("s-widgets");
    QTest::mouseClick(signIn->unavailableRetryButton(), Qt::LeftButton);
    // Both conditions are needed: the server logs the request before the view has handled the
    // reply. A count of exactly one shows that the earlier failures were dropped, since otherwise
    // the new one would be added to them.
    ASSERT_TRUE(test::waitUntil([&] { return statusGets("s-widgets") == before + 1 && signIn->failures() == 1; }));
    // The retry cleared what the view held before asking again.
    EXPECT_EQ(signIn->failures(), 1);
    // One failure after the reset isn't enough to bring the row back.
    EXPECT_FALSE(signIn->unavailableRow());
}

TEST_F(SessionInteractionWindow, TheChatDocksSignedOutBannerOpensTheSignInSheet)
{
    // The route must be in place before the window opens, so that the banner's first check finds
    // this session's machine and CLI in the list.
    server().routeJson("GET", "/api/home/cli-sign-in/signed-out",
                       QJsonObject{{"signedOut", QJsonArray{QJsonObject{{"machine", "studio-mac"}, {"cli", "claude"}, {"label", "Claude Code"}}}}});
    openWindow();
    SessionInteractionView* prompts = openChat(access("studio-mac", "claude", "s-notarize"));
    ASSERT_TRUE(prompts);
    auto* notice = prompts->findChild<CLISignedOutNotice*>();
    ASSERT_TRUE(notice);
    ASSERT_TRUE(test::waitUntil([&] { return notice->entry().has_value(); }));
    ASSERT_TRUE(notice->isVisible());
    // Searches afresh on each call and counts only a visible sheet, so a hidden one that is still
    // a child of the window reads as closed.
    const auto sheet = [&]() -> QWidget* {
        for (QWidget* widget : window->findChildren<QWidget*>("cli-sign-in-sheet"))
            if (widget->isVisible()) return widget;
        return nullptr;
    };
    ASSERT_FALSE(sheet());
    auto* signIn = notice->findChild<QPushButton*>("cli-signed-out-sign-in");
    ASSERT_TRUE(signIn);
    QTest::mouseClick(signIn, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheet() != nullptr; }));
    ASSERT_TRUE(window->content()->state().signInTarget());
    EXPECT_EQ(window->content()->state().signInTarget()->id(), "studio-mac/claude");
    // Closing the sheet asks the banner's list again, once.
    const int checks = notice->checkCount();
    auto* done = sheet()->findChild<QPushButton*>("sheet-done");
    ASSERT_TRUE(done);
    done->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet() == nullptr; }));
    EXPECT_FALSE(window->content()->state().signInTarget());
    ASSERT_TRUE(test::waitUntil([&] { return notice->checkCount() == checks + 1; }));
}

TEST_F(SessionInteractionWindow, ATerminalsSignInChecksRestWhileItsTabIsBehindAnother)
{
    openWindow();
    const SessionAccessTarget target = access("server", "claude", "s-grafana");
    window->content()->openTerminal(target, std::nullopt);
    ASSERT_TRUE(window->content()->state().selected());
    // A copy, because the selection changes when the chat opens and this tab is needed again to
    // come back.
    const SelectedTerminal terminalTab = *window->content()->state().selected();
    ASSERT_TRUE(terminalTab.isRemote());
    // A guarded pointer: it turns null if the view is destroyed, which lets the check after the
    // switch tell a mounted terminal from a closed one.
    QPointer<RemoteTerminalView> terminal =
        window->content()->detail()->surface(terminalTab)->findChild<RemoteTerminalView*>();
    ASSERT_TRUE(terminal);
    ASSERT_TRUE(test::waitUntil([&] { return terminal->signInView()->card() != nullptr; }));
    clock.advance(5000);
    ASSERT_TRUE(test::waitUntil([&] { return statusGets("s-grafana") >= 2; }));

    // Another tab in front: the terminal stays mounted, its checks rest.
    ASSERT_TRUE(openChat(access("server", "codex", "s-logrotate")));
    ASSERT_TRUE(terminal) << "the terminal tab stays open behind the chat";
    // Lets a check already under way reach the log before the baseline is read, so it isn't
    // counted as one made behind the chat.
    QTest::qWait(50);
    const qsizetype behind = statusGets("s-grafana");
    // Twenty seconds in steps of five, the step that brought a further check while the tab was in
    // front.
    for (int i = 0; i < 4; ++i) clock.advance(5000);
    QTest::qWait(50);
    EXPECT_EQ(statusGets("s-grafana"), behind);

    // Its tab in front again: it asks at once.
    window->content()->state().setSelected(terminalTab);
    // No time passes on the clock, so this check comes from the tab's return and not from a timer.
    ASSERT_TRUE(test::waitUntil([&] { return statusGets("s-grafana") == behind + 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return terminal->signInView()->card() != nullptr; }));
}

} // namespace
} // namespace tolvane
