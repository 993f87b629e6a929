// A conversation tab of the main window as the owner uses it, against the
// stand-in server's demo fleet: the header's "Show helper traffic", "Show
// tool steps" and "Select messages", "Resume" after an undone send (and the offer lapsing),
// the dictation words failure line, "Sent again" after a resend, the reader's
// own scrolling told apart from the transcript's, and a staged picture that
// offers no image menu.
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/models/conversation/SessionUndoSend.h"
#include "TolvaneKit/models/sessionactions/SessionActionItem.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/networking/dictation/DictationWordsAPI.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/attachments/AttachmentThumbnails.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"
#include "TolvaneKit/stores/instantload/ConversationCache.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/attachments/SessionAttachmentPreview.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/views/chat/ChatActivityGroupChip.h"
#include "TolvaneKit/views/chat/ChatMessageActions.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/chat/SendAgainButton.h"
#include "TolvaneKit/views/dictation/ChatDictationButton.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/attachments/MacAttachmentSources.h"
#include "TolvaneMac/composer/MacAttachmentChips.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/sidebar/MacSessionActionSheet.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Plays an owner's actions on one conversation tab and checks both what the window shows and what
// the server received. `openChat` builds the context, app and window and waits for a known row;
// the helpers then work the header's menu, the composer and the transcript rows. Server answers
// are arranged beforehand through `postScript` or the server's own `script`. Time-bound behaviour
// moves with the fixture's clock, so a test advances it by hand. A test that opens a second window
// must reset the first, because `openChat` replaces the context and app beneath it.
const SessionAccessTarget kTabFlowsBackup{MachineID("server"), CLIKind("claude"),
                                          QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"),
                                          QStringLiteral("Fix the nightly backup job")};

class ConversationTabFlows : public test::AppShellTest {
protected:
    // The base has to run first, since `postScript` needs the server's address. The ticker is
    // stopped, the saved copy removed and the store factory installed before a window exists,
    // because an opening conversation would already be affected by all three.
    void SetUp() override
    {
        AppShellTest::SetUp();
        ASSERT_TRUE(files.isValid());
        // The header's menu is presented through the rail, so a rail hidden by a stored preference
        // would get in the way of `headerItem`.
        Preferences().remove(MainWindowContent::railHiddenKey);
        Preferences().remove(QStringLiteral("chat.showToolSteps"));
        storeDemoSession(false);
        // The demo's backup agent works on its own every few seconds; here it
        // works only when a message asks it to.
        postScript(QStringLiteral("/api/homesim/conversation/script"), QJsonObject{{"stopTicker", true}});
        // Each test's server starts the conversation afresh: a copy an earlier
        // test's window saved would show its messages (and its agent at work).
        InstantLoadStore::shared()->remove(ConversationCache::key(conversationTarget()));
        // Writes the removal out now, so the next window can't find the old copy still stored.
        InstantLoadStore::shared()->flushWrites();
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    // The window is destroyed before the registry and app it depends on. Clearing the factory also
    // drops its pointer to this fixture's clock, which dies with the fixture.
    void TearDown() override
    {
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        SessionAttachmentWorkspace::retained(conversationTarget())->setAttachments({});
        Preferences().remove(QStringLiteral("chat.showToolSteps"));
        AppShellTest::TearDown();
    }
    // The same session as the tab's target, reduced to plain strings. The saved copy and the
    // attachment workspace are looked up by this form, so it is derived from the one constant to
    // keep them in step.
    static SessionConversationTarget conversationTarget()
    {
        return {kTabFlowsBackup.machine.rawValue, kTabFlowsBackup.cli.rawValue, kTabFlowsBackup.sessionID};
    }

    /// The main window with the backup session's conversation in front;
    /// `beforeWindow` runs once the context exists.
    MacSessionConversationView* openChat(const std::function<void()>& beforeWindow = {})
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        // Words kept from an earlier window would hide a failed load, so each opening starts with
        // none.
        context->dictationWords().clear();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        // Runs after the machines are refreshed but before the window is built, so answers
        // scripted here are ready for the view's first requests.
        if (beforeWindow) beforeWindow();
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 860);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Typing and focus checks need an active window, and a test run may not be given one by
        // the desktop.
        QApplication::setActiveWindow(window.get());
        const SelectedTerminal tab = SelectedTerminal::conversation(kTabFlowsBackup);
        window->content()->state().setSelected(tab);
        auto* view = window->content()->detail()->surface(tab)->findChild<MacSessionConversationView*>();
        // Selecting the tab has built its surface by now. Without a view or store the result is
        // null, which callers assert against.
        if (!view || !view->store()) return nullptr;
        // A known row of the demo conversation shows that its history has arrived, so tests can
        // look rows up without waiting again.
        EXPECT_TRUE(test::waitUntil([&] { return view->surface()->model()->indexOf(QStringLiteral("bk-007")) >= 0; }));
        return view;
    }
    // The header is not inside the view, so this climbs from the view towards the window and
    // searches below each ancestor. The nearest match wins, which keeps it from picking another
    // tab's header.
    SessionHeaderBar* headerOf(MacSessionConversationView* view)
    {
        for (QWidget* w = view; w; w = w->parentWidget())
            if (auto* header = w->findChild<SessionHeaderBar*>()) return header;
        return nullptr;
    }
    /// The header's more button, then the rail's action sheet: the header item `id`.
    std::optional<SessionActionItem> headerItem(MacSessionConversationView* view, SessionActionID::Case id,
                                                MacSessionActionCard** cardOut = nullptr)
    {
        SessionHeaderBar* header = headerOf(view);
        FleetSidebar* sidebar = window->fleetSidebar();
        if (!header || !sidebar) return std::nullopt;
        // The rail's sheet answers once the fleet's rows are in.
        if (!test::waitUntil([&] { return !sidebar->store().searchRows().isEmpty() && !sidebar->store().searchLoading(); }))
            return std::nullopt;
        // A sheet still open would satisfy the wait below before the click had opened the new one.
        if (sidebar->presentedSheet()) sidebar->presentedSheet()->close();
        QTest::mouseClick(header->shell()->moreButton(), Qt::LeftButton);
        if (!test::waitUntil([&] { return sidebar->presentedSheet() != nullptr; })) return std::nullopt;
        auto* sheet = sidebar->presentedSheet()->findChild<MacSessionActionSheet*>();
        if (!sheet || !sheet->card()) return std::nullopt;
        // Set before the item is searched for, so the caller gets the card even when the item is
        // not offered. The card belongs to the sheet: once that closes or another menu opens, the
        // pointer must be fetched again.
        if (cardOut) *cardOut = sheet->card();
        // The item is returned by value and keeps the on or off state it had when the menu was
        // read.
        for (const SessionActionItem& item : sheet->card()->shownItems())
            if (item.id().kind() == id) return item;
        return std::nullopt;
    }
    // Does nothing when no sheet is open. The events are run so the closing can take effect before
    // the next step.
    void closeSheet()
    {
        if (SheetWindow* sheet = window->fleetSidebar()->presentedSheet()) sheet->close();
        QCoreApplication::processEvents();
    }
    /// Writes, then sends through the composer (Ctrl+Return); the id of the
    /// server's row (a row of the same text shown before the send is not
    /// taken for the new one). A send still under way (a click on "Resume"
    /// sends too) makes the composer keep the next draft for a later press,
    /// so this waits for the composer to be free first.
    QString send(MacSessionConversationView* view, const QString& text)
    {
        MacAttachmentTextView* field = view->composer()->textView();
        // Taken before the key press, so a larger count afterwards means this press reached the
        // server, whatever was sent earlier.
        const qsizetype before = server().requestsTo("/api/home/chat/send").size();
        EXPECT_TRUE(test::waitUntil([&] {
            return !view->store()->isSending() && !view->composer()->controller()->isRouting();
        })) << "an earlier send is still under way";
        QSet<QString> shownBefore;
        for (const ChatTranscriptRow& row : view->surface()->model()->rows())
            if (row.row && row.row->event.content == text) shownBefore.insert(row.id);
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/chat/send").size() > before; }));
        QString id;
        // Rows whose id starts with "outbox-" are passed over because they don't carry the
        // server's id, and later lookups need that one. The wait also covers the end of sending,
        // so the caller starts with a free composer. On a timeout the id may be empty, and callers
        // check it.
        EXPECT_TRUE(test::waitUntil([&] {
            for (const ChatTranscriptRow& row : view->surface()->model()->rows())
                if (row.row && row.row->event.content == text && !row.id.startsWith("outbox-") && !shownBefore.contains(row.id))
                    id = row.id;
            return !id.isEmpty() && !view->store()->isSending();
        })) << text.toStdString();
        return id;
    }
    // The row is scrolled to and laid out first so that it has a widget to return. Null means the
    // row can't be reached. The widget can be replaced when the row is rebuilt, so ask again after
    // a change.
    QWidget* rowWidget(MacSessionConversationView* view, const QString& id)
    {
        ChatTranscriptScrollView* scroll = view->surface()->scrollView();
        if (!scroll->scrollToRow(id, false)) return nullptr;
        scroll->layoutNow();
        return scroll->widgetFor(id);
    }
    /// The texts the owner's sends carried, in order.
    QStringList sentTexts()
    {
        // Undo notices and resume messages use the same route as typed ones, so they appear in
        // this list too.
        QStringList texts;
        for (const homesim::SimRequest& r : server().requestsTo("/api/home/chat/send"))
            texts.append(QJsonDocument::fromJson(r.body).object().value("text").toString());
        return texts;
    }
    /// Queues the stand-in server's answers to the next sends.
    void scriptSends(const QStringList& kinds)
    {
        postScript(QStringLiteral("/api/homesim/chat/script"), QJsonObject{{"receipts", QJsonArray::fromStringList(kinds)}});
    }
    // Returns after the answer has come, so the next step can count on the script being in force.
    // The reply is a child of the local manager and would be deleted with it, which is why the
    // wait happens inside.
    void postScript(const QString& path, const QJsonObject& body)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(baseUrl().resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        EXPECT_TRUE(test::waitUntil([reply] { return reply->isFinished(); }));
        EXPECT_EQ(reply->error(), QNetworkReply::NoError);
        reply->deleteLater();
    }
    void followStream(MacSessionConversationView* view)
    {
        // A failed ASSERT leaves just this helper. The test is marked as failed, but its body goes
        // on.
        ASSERT_TRUE(test::waitUntil([&] { return view->store()->hasCaughtUpHistory(); }));
        ASSERT_TRUE(test::waitUntil([&] {
            // The test clock stands still by itself, so it moves one second per look to let timed
            // steps towards opening the stream come due.
            clock.advance(1000);
            return !server().openStreams(QStringLiteral("/api/home/chat/stream")).isEmpty();
        }));
    }

    QTemporaryDir files;
    // Built from the inherited app, so it must be gone before that app is replaced or torn down.
    std::unique_ptr<MainWindow> window;
};

TEST_F(ConversationTabFlows, TheHeaderShowsHelperTrafficAndSelectsMessages)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    ChatTranscriptModel* rows = view->surface()->model();
    EXPECT_LT(rows->indexOf("bk-hr1"), 0) << "helper traffic is hidden at first";

    MacSessionActionCard* card = nullptr;
    std::optional<SessionActionItem> traffic = headerItem(view, SessionActionID::Case::showHelperTraffic, &card);
    ASSERT_TRUE(traffic) << "a conversation's header offers the switch";
    EXPECT_EQ(traffic->title(), QStringLiteral("Show helper traffic"));
    EXPECT_EQ(traffic->isOn, std::optional<bool>(false));
    // Asking for another item reopens the menu, which closes the sheet `card` belongs to. That is
    // why the traffic item and its card are fetched again before choosing.
    ASSERT_TRUE(headerItem(view, SessionActionID::Case::showToolSteps));
    traffic = headerItem(view, SessionActionID::Case::showHelperTraffic, &card);
    ASSERT_TRUE(traffic && card);
    card->choose(*traffic);
    ASSERT_TRUE(test::waitUntil([&] { return rows->indexOf("bk-hr1") >= 0; })) << "the helper's report shows";
    // The open sheet shows the switch on; the next menu too.
    for (const SessionActionItem& item : card->shownItems())
        if (item.id().kind() == SessionActionID::Case::showHelperTraffic) {
            EXPECT_EQ(item.isOn, std::optional<bool>(true));
        }
    closeSheet();
    // A freshly opened menu has to read the current state, not the one the first sheet was built
    // with.
    traffic = headerItem(view, SessionActionID::Case::showHelperTraffic, &card);
    ASSERT_TRUE(traffic);
    EXPECT_EQ(traffic->isOn, std::optional<bool>(true));
    // Choosing the item a second time turns it off, and the helper's row must leave the transcript
    // again.
    card->choose(*traffic);
    ASSERT_TRUE(test::waitUntil([&] { return rows->indexOf("bk-hr1") < 0; }));
    closeSheet();

    // "Select messages" holds the transcript still for a selection.
    std::optional<SessionActionItem> select = headerItem(view, SessionActionID::Case::selectMessages, &card);
    ASSERT_TRUE(select);
    card->choose(*select);
    // The mode is set through the menu's choice and awaited, while the click on the button below
    // has to end it at once.
    ASSERT_TRUE(test::waitUntil([&] { return view->surface()->selectionMode(); }));
    EXPECT_TRUE(view->doneSelectingButton()->isVisible());
    QTest::mouseClick(view->doneSelectingButton(), Qt::LeftButton);
    EXPECT_FALSE(view->surface()->selectionMode());

    // A terminal tab of the same session offers neither switch.
    closeSheet();
    const SelectedTerminal remote = SelectedTerminal::remote(
        RemoteTarget{kTabFlowsBackup.machine, kTabFlowsBackup.cli, kTabFlowsBackup.sessionID, kTabFlowsBackup.title});
    window->content()->state().setSelected(remote);
    auto* terminalHeader = window->content()->detail()->surface(remote)->findChild<SessionHeaderBar*>();
    ASSERT_TRUE(terminalHeader);
    // `headerItem` starts from a conversation view, which this tab is not, so the offer is read
    // from the terminal header itself.
    const SessionHeaderMenuContext offered = terminalHeader->menuContext();
    EXPECT_FALSE(offered.showHelperTraffic);
    EXPECT_FALSE(offered.showToolSteps);
    EXPECT_FALSE(offered.canSelectMessages);
}

TEST_F(ConversationTabFlows, ShowToolStepsInTheHeaderOpensTheChipsAndIsKeptForLaterWindows)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    // Takes the view as an argument because the second half uses another window. The chip is
    // looked up anew after each change instead of being kept.
    const auto chip = [&](MacSessionConversationView* v) {
        return qobject_cast<ChatActivityGroupChip*>(rowWidget(v, QStringLiteral("bk-003")));
    };
    ChatActivityGroupChip* run = chip(view);
    ASSERT_TRUE(run) << "the tool step folds into a chip";
    EXPECT_FALSE(run->isExpanded());
    // `shownOn` is the state expected before the choice, not the one wanted: `choose(false)` finds
    // the switch off and turns it on. The sheet is closed afterwards so the transcript can be
    // clicked.
    const auto choose = [&](bool shownOn) {
        MacSessionActionCard* card = nullptr;
        const std::optional<SessionActionItem> item = headerItem(view, SessionActionID::Case::showToolSteps, &card);
        ASSERT_TRUE(item && card);
        EXPECT_EQ(item->isOn, std::optional<bool>(shownOn));
        card->choose(*item);
        closeSheet();
    };
    choose(false);
    EXPECT_TRUE(Preferences().boolean(QStringLiteral("chat.showToolSteps"), false));
    run = chip(view);
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->isExpanded()) << "the chips follow at once";
    // Closes this one chip by hand while the switch is on, which gives it a choice of its own.
    QTest::mouseClick(run, Qt::LeftButton, {}, run->headerRect().center());
    EXPECT_FALSE(run->isExpanded());
    // The switch goes from on to off and back to on. A chip that merely followed it would now be
    // open, so finding it closed shows that the hand-made choice outranks the switch.
    choose(true);
    choose(false);
    run = chip(view);
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->isExpanded()) << "a tapped chip keeps its choice";

    // Kept: the next window's conversation starts with its chips open.
    window.reset();
    // The hand-made choice does not carry over to the new window, but the stored switch does, so
    // the same chip starts open here.
    view = openChat();
    ASSERT_TRUE(view);
    run = chip(view);
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->isExpanded());
}

TEST_F(ConversationTabFlows, ResumeAfterAnUndoneSendAndTheOfferLapses)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    followStream(view);
    MacSessionConversationComposerDock* dock = view->dock();
    QPushButton* resume = dock->resumeButton();
    ASSERT_TRUE(resume);
    EXPECT_FALSE(resume->isVisible());

    // Sends a message, then takes it back through its row's menu, and returns once the offer to
    // resume is visible. An ASSERT in here ends just this lambda, so the test's later checks still
    // run.
    const auto undo = [&](const QString& text) {
        const QString id = send(view, text);
        ASSERT_FALSE(id.isEmpty());
        QWidget* row = rowWidget(view, id);
        ASSERT_TRUE(row);
        auto* actions = row->findChild<ChatMessageActions*>();
        ASSERT_TRUE(actions);
        // The menu belongs to the row's actions, which go when the row is rebuilt.
        QPointer<QMenu> menu(actions->makeMenu());
        ASSERT_TRUE(menu);
        auto* item = menu->findChild<QAction*>(QStringLiteral("message-menu-undo-send"));
        ASSERT_TRUE(item) << "the newest message can be undone";
        item->trigger();
        // If the row was rebuilt meanwhile, the menu has gone with it and the guarded pointer is
        // null; deleting null does nothing.
        delete menu.data();
        // The server cancels it and the undo notice goes out.
        ASSERT_TRUE(test::waitUntil([&] { return sentTexts().contains(SessionUndoSend::notice) && resume->isVisible(); }))
            << sentTexts().join(" | ").toStdString();
        // The message taken back stays in place, marked "Unsent".
        EXPECT_TRUE(test::waitUntil([&] {
            // The position is looked up on each try because rows may shift while the server
            // answers. Both the index and the row's content are checked before the mark is read.
            const int at = view->surface()->model()->indexOf(id);
            return at >= 0 && view->surface()->model()->row(at).row && view->surface()->model()->row(at).row->isUnsent;
        }));
    };

    undo(QStringLiteral("Delete the old snapshots too"));
    EXPECT_EQ(resume->text(), QStringLiteral("Resume"));
    EXPECT_EQ(resume->accessibleName(), QStringLiteral("Continue where you left off"));
    EXPECT_EQ(resume->objectName(), QStringLiteral("composer-resume"));
    // Fourteen seconds is far inside the ten minutes, so the offer must still stand when the
    // button is clicked.
    clock.advance(14'000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(resume->isVisible());
    QTest::mouseClick(resume, Qt::LeftButton);
    // The resume text has to reach the server before the button is expected to go.
    ASSERT_TRUE(test::waitUntil([&] { return sentTexts().contains(SessionUndoSend::resumeMessage); }));
    ASSERT_TRUE(test::waitUntil([&] { return !resume->isVisible(); })) << "a later message ends the offer";

    // Another undo; nobody resumes: ten minutes on, the next look ends the offer.
    undo(QStringLiteral("And rotate the logs"));
    // Counted after the undo notice has gone out, so a later difference could come only from the
    // lapse.
    const qsizetype sends = sentTexts().size();
    // 10 * 60,000 + 15,000 = 615,000 ms: the full ten minutes, plus 15 seconds for the check that
    // notices they have passed.
    clock.advance(10 * 60'000 + 15'000);
    ASSERT_TRUE(test::waitUntil([&] { return !resume->isVisible(); }));
    EXPECT_EQ(sentTexts().size(), sends) << "lapsing sends nothing";
}

TEST_F(ConversationTabFlows, DictationWordsThatCannotLoadSayWhyUnderTheComposer)
{
    // The server's words arrive on the microphone.
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    auto* microphone = view->composer()->findChild<ChatDictationButton*>();
    ASSERT_TRUE(microphone);
    // The words come from the server after the window opens, so the microphone starts without
    // them.
    ASSERT_TRUE(test::waitUntil([&] { return !microphone->words().isEmpty(); }));
    EXPECT_EQ(microphone->words().first().heard, QStringLiteral("tolvane"));
    EXPECT_FALSE(view->dock()->dictationWordsErrorLine()->isVisible());
    window.reset();

    // The words route fails and nothing was ever kept: the line says why.
    view = openChat([&] {
        // Scripted in the hook so that the failure is waiting when the new view asks. `openChat`
        // has already cleared the kept words, which leaves nothing to fall back on.
        server().script("GET", DictationWordsAPI::path, homesim::SimResponse::error(503, QStringLiteral("Words store offline")), 5);
    });
    ASSERT_TRUE(view);
    QLabel* line = view->dock()->dictationWordsErrorLine();
    ASSERT_TRUE(test::waitUntil([&] { return line->isVisible(); }));
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Dictation words could not load: "))) << line->text().toStdString();
    // A text longer than the fixed opening shows that a reason follows it, without tying the test
    // to its wording.
    EXPECT_GT(line->text().size(), QStringLiteral("Dictation words could not load: ").size());
    EXPECT_EQ(line->accessibleName(), line->text());
}

TEST_F(ConversationTabFlows, SendAgainShowsSentAgainOnceTheResendWentOut)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    followStream(view);
    // Queued just before the send so that this message is the one to get the refusal.
    scriptSends({QStringLiteral("refused")});
    const QString text = QStringLiteral("Check the RAID controller too");
    const QString id = send(view, text);
    ASSERT_FALSE(id.isEmpty());
    QPointer<SendAgainButton> button;
    // The row may be rebuilt when the refusal arrives, so its widget and button are searched for
    // on each try. The guarded pointer turns null if the button is deleted in between.
    ASSERT_TRUE(test::waitUntil([&] {
        QWidget* row = rowWidget(view, id);
        if (row) button = row->findChild<SendAgainButton*>();
        return button && button->isVisible();
    })) << "a message that was not delivered offers to send it again";
    EXPECT_EQ(button->text(), QStringLiteral("Send again"));
    const qsizetype before = server().requestsTo("/api/home/chat/send").size();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/chat/send").size() > before; }));
    // A vanished button ends the wait at once, and the next ASSERT then reports that plainly
    // instead of letting the wait time out.
    ASSERT_TRUE(test::waitUntil([&] { return !button || button->phase() != SendAgainButton::Phase::sending; }));
    ASSERT_TRUE(button) << "the row holding the button stays while the resend answers";
    EXPECT_EQ(button->phase(), SendAgainButton::Phase::sent);
    EXPECT_EQ(button->text(), QStringLiteral("Sent again"));
    // Once the resend is out the button is disabled, so another click can't send the message a
    // third time.
    EXPECT_FALSE(button->isEnabled());
    // The newest request on the route is the resend, and it must carry the original text
    // unchanged.
    const QJsonObject resent = QJsonDocument::fromJson(server().requestsTo("/api/home/chat/send").last().body).object();
    EXPECT_EQ(resent.value("text").toString(), text);
}

TEST_F(ConversationTabFlows, TheReadersOwnScrollingIsToldApartOnTheClock)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    ChatTranscriptScrollView* transcript = view->surface()->scrollView();
    // Events go to the native window and not straight to a widget. Qt then passes them on by
    // position or focus, as it does with real input.
    QWindow* handle = window->windowHandle();
    ASSERT_TRUE(handle);
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // The point is given twice because the position in the receiver and in the window are the
        // same here. `buttons` holds what is still pressed after the event, so a release passes
        // none.
        QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    };
    // Mapped into the window's coordinates, since the window's handle receives the event.
    const QPoint inside = transcript->mapTo(window.get(), transcript->rect().center());
    EXPECT_FALSE(transcript->isUserScrolling());
    mouse(QEvent::MouseButtonPress, inside, Qt::LeftButton);
    EXPECT_TRUE(transcript->isUserScrolling()) << "a press in the transcript";
    mouse(QEvent::MouseButtonRelease, inside, Qt::NoButton);
    // 149 ms after the release is still counted as the reader's scrolling and 149 + 1 = 150 ms is
    // not, which pins the limit to the millisecond. Running the events lets due timers act.
    clock.advance(149);
    QCoreApplication::processEvents();
    EXPECT_TRUE(transcript->isUserScrolling());
    clock.advance(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(transcript->isUserScrolling()) << "0.15 s after the release";

    // The arrows edit the composer's text there; in the transcript they scroll it.
    MacAttachmentTextView* field = view->composer()->textView();
    field->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // A key sent to the window goes to the widget with focus, here the composer, so the transcript
    // must not take it for scrolling.
    QCoreApplication::sendEvent(handle, &down);
    EXPECT_FALSE(transcript->isUserScrolling());
    // With the focus moved, the same route now leads to the transcript.
    transcript->setFocus();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &up);
    EXPECT_TRUE(transcript->isUserScrolling());
    clock.advance(500);
    QCoreApplication::processEvents();
    EXPECT_FALSE(transcript->isUserScrolling()) << "0.5 s after the last key";
}

TEST_F(ConversationTabFlows, AStagedPictureOffersNoImageMenu)
{
    // Clears thumbnails made by earlier tests, so the preview below has to come from this test's
    // file.
    AttachmentThumbnails::reset();
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    // A real picture is drawn and saved because the preview must be able to decode it.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = files.filePath(QStringLiteral("rack.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    fake.filePicker->nextOpen = {path};
    view->findChild<MacAttachmentSources*>()->performEntry(AttachmentSourceEntry::Kind::files);
    MacAttachmentChips* chips = view->dock()->stagedChips();
    // Waits for the decoded image as well as the chip. Without an image, a missing menu would
    // prove nothing about staged pictures.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<SessionAttachmentPreview*> shown = chips->previews();
        return shown.size() == 1 && shown.first()->hasImage();
    }));
    SessionAttachmentPreview* chip = chips->previews().first();
    EXPECT_FALSE(chip->makeImageMenu()) << "a staged chip has no image menu";
    // Sent directly to the chip, with its centre in both local and screen coordinates, as a right
    // click there would give.
    QContextMenuEvent click(QContextMenuEvent::Mouse, chip->rect().center(), chip->mapToGlobal(chip->rect().center()));
    QCoreApplication::sendEvent(chip, &click);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QApplication::activePopupWidget()) << "a right click opens nothing";
    // Also looks at menus that belong to the chip, since one could exist without being the active
    // popup.
    for (QMenu* menu : chip->findChildren<QMenu*>()) EXPECT_FALSE(menu->isVisible());
}

} // namespace
} // namespace tolvane
