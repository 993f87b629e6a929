// The sign-in link and callback of the demo chat and the helper-messages
// setting, driven through the main window against the stand-in server.
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/settings/HelperMessagesSetting.h"
#include "TolvaneKit/views/signin/ProviderCallbackActions.h"
#include "TolvaneKit/views/signin/ProviderSignInActions.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "TolvaneMac/terminal/SelectedTerminal.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Opens the demo session s-signin in a real main window and works its transcript rows as the owner
// would. Both tests start with openSignInChat, which builds the app and window, selects the
// conversation and hands back its view once the history is loaded. One test then presses the
// buttons in rows si-003 and si-004 and checks the clipboard, the opened link and the posted
// callback; the other changes the helper-messages setting and watches row si-002 leave the
// transcript. The workspace registry is shared, so the fixture sets its factory before a window
// exists and clears it after the window is gone.
const QString kCallback = QStringLiteral("http://localhost:54545/callback?code=demo-code&state=demo-state");

class AttachPartsWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        // Stored before the window is built; signed out, the window would show the sign-in screen
        // and there would be no chat to open.
        storeDemoSession(false);
        SessionConversationStore::Services services;
        // The stores get the address of this fixture's clock, so the factory must not outlive the
        // fixture.
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // The window goes first, while the app it was built on and the shared workspaces behind
        // its chat still exist.
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        // An empty factory replaces the one that holds this fixture's clock, which the next test
        // could otherwise call with a dangling pointer.
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        AppShellTest::TearDown();
    }

    // Reports failure as null because gtest's ASSERT macros need a function returning void;
    // callers assert on the result.
    MacSessionConversationView* openSignInChat()
    {
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        MainWindowContent* content = window->content();
        if (!content) return nullptr;
        const SelectedTerminal chat = SelectedTerminal::conversation(
            SessionAccessTarget{MachineID("workstation"), CLIKind("claude"), "s-signin", "Check the release notes"});
        content->state().setSelected(chat);
        auto* view = content->detail()->surface(chat)->findChild<MacSessionConversationView*>();
        if (!view) return nullptr;
        SessionConversationSurface* transcript = view->surface();
        // The order matters: the store may not exist yet, so it is tested before its history is
        // asked for. Row si-004 is the furthest one the tests use.
        const bool loaded = test::waitUntil([&] {
            return transcript->store() && transcript->store()->hasCaughtUpHistory() && transcript->model()->indexOf("si-004") >= 0;
        });
        return loaded ? view : nullptr;
    }
    // Null means either that the row has no widget or that it holds no W, so callers assert before
    // using the result.
    template <class W> W* inRow(MacSessionConversationView* view, const QString& id)
    {
        ChatTranscriptScrollView* scroll = view->surface()->scrollView();
        // Brings the layout up to date first, so that widgetFor does not answer from before the
        // latest rows.
        scroll->layoutNow();
        QWidget* row = scroll->widgetFor(id);
        return row ? row->findChild<W*>() : nullptr;
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(AttachPartsWindow, TheDemoChatsSignInLinkCopiesAndOpensAndItsCallbackReachesTheServer)
{
    MacSessionConversationView* view = openSignInChat();
    ASSERT_TRUE(view);
    auto* signIn = inRow<ProviderSignInActions>(view, "si-003");
    ASSERT_TRUE(signIn);
    const QString link = "https://claude.ai/oauth/authorize?client_id=demo-client&response_type=code&state=demo-state";
    // Compared fully encoded, so that a change in the escaping of the link would show.
    EXPECT_EQ(signIn->url().toString(QUrl::FullyEncoded), link);
    signIn->copyButton()->click();
    EXPECT_EQ(fake.clipboard->contents, link);
    EXPECT_EQ(signIn->feedback(), "Link copied");
    signIn->openButton()->click();
    ASSERT_EQ(fake.urlOpener->opened.size(), 1);
    EXPECT_EQ(fake.urlOpener->opened.first().toString(QUrl::FullyEncoded), link);
    EXPECT_EQ(signIn->feedback(), "Link copied"); // an accepted open leaves the line

    auto* callback = inRow<ProviderCallbackActions>(view, "si-004");
    ASSERT_TRUE(callback && callback->sendButton());
    EXPECT_EQ(callback->text(), kCallback);
    // Started before the send, so the check at the end covers everything logged during the
    // delivery.
    Log::Capture log;
    QSignalSpy finished(callback, &ProviderCallbackActions::deliveryFinished);
    callback->sendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    // The signal's first argument says whether the delivery succeeded; the signal alone only says
    // that it ended.
    EXPECT_TRUE(finished.first().at(0).toBool());
    EXPECT_TRUE(callback->copied());
    EXPECT_EQ(callback->copyButton()->text(), "Copied");
    const QList<homesim::SimRequest> posts = server().requestsTo("/api/home/auth/callback");
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(posts.first().body).object();
    // Compares the whole object, so an extra field fails as well as a missing one. Machine, cli
    // and id are those of the target selected in openSignInChat.
    EXPECT_EQ(body, (QJsonObject{{"machine", "workstation"}, {"cli", "claude"}, {"id", "s-signin"}, {"callbackUrl", kCallback}}));
    // Searching for the code alone also catches a line that holds the whole callback URL.
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("demo-code")) << line.toStdString();
}

TEST_F(AttachPartsWindow, TheHelperMessagesSettingChangesWhatTheTranscriptShows)
{
    MacSessionConversationView* view = openSignInChat();
    ASSERT_TRUE(view);
    ChatTranscriptModel* rows = view->surface()->model();
    EXPECT_GE(rows->indexOf("si-002"), 0); // the helper's message, collapsed (shown until runs fold)
    // The setting edits the profile, so the profile has to be loaded before the picker is used.
    ASSERT_TRUE(test::waitUntil([&] { return app->accountProfile().profile().has_value(); }));

    window->openSettings();
    ASSERT_TRUE(window->settingsWindow());
    ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "general", "chat"));
    auto* setting = window->settingsWindow()->findChild<HelperMessagesSetting*>();
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->shownMode(), HelperMessagesMode::collapsed);
    ASSERT_TRUE(setting->pickerEnabled());
    setting->segment(HelperMessagesMode::hidden)->click();
    EXPECT_FALSE(setting->pickerEnabled()); // while the save runs
    ASSERT_TRUE(test::waitUntil([&] { return !app->accountProfile().saving(); }));
    EXPECT_EQ(setting->shownMode(), HelperMessagesMode::hidden);
    // Profile reads use the same path, so the save is taken as the last request. Its body carries
    // only the changed field, not the whole profile.
    const QJsonObject patch = QJsonDocument::fromJson(server().requestsTo("/api/home/account-profile").last().body).object();
    EXPECT_EQ(patch, (QJsonObject{{"helperMessages", "hidden"}}));
    // A negative index means the row is gone; si-001 below shows that the rest of the transcript
    // stays.
    ASSERT_TRUE(test::waitUntil([&] { return rows->indexOf("si-002") < 0; }));
    EXPECT_GE(rows->indexOf("si-001"), 0);

    // A failed save puts the saved choice back, in the setting and the transcript.
    server().script("PUT", "/api/home/account-profile", homesim::SimResponse::error(500, "profile store down"));
    setting->segment(HelperMessagesMode::expanded)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !app->accountProfile().saving(); }));
    // Back to hidden, the last choice the server accepted, and not to the collapsed mode the test
    // began with.
    EXPECT_EQ(setting->shownMode(), HelperMessagesMode::hidden);
    EXPECT_TRUE(setting->segment(HelperMessagesMode::hidden)->isChecked());
    EXPECT_TRUE(app->accountProfile().error().has_value());
    // Rebuilds the rows now, so that si-002 is missing because of the restored mode and not
    // because the transcript had yet to catch up.
    view->surface()->updateRows();
    EXPECT_LT(rows->indexOf("si-002"), 0);
}

} // namespace
} // namespace tolvane
