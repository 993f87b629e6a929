// The message actions of the conversation tab, driven through the main
// window over the stand-in server's demo fleet: the context menu's order,
// "Copy" with its two flavours, "Copy as HTML" as source text only, the
// transient "Copied" on the window's manual clock, a refusing writer's one
// report through the throttled outbox, "Copy selection", the "Select text"
// sheet and "Save image".
#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/models/chat/MessageCopyFormats.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/views/chat/AgentMessageRunView.h"
#include "TolvaneKit/views/chat/ChatMessageActions.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/chat/MessageTextSelectionSheet.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/composer/ChatReplyBar.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacComposerController.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"
#include "homesim/SimRequest.h"

#include <QtCore/QJsonObject>

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QImageReader>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Written as raw Markdown with two backticked spans, a paragraph break and two "- " items, because
// the tests tell the copy flavours apart by this markup. It must equal the demo text of bk-004
// character for character, since the first test compares the two directly.
const QString kAgentReply = QStringLiteral(
    "The job runs `rsync` as the backup user, but the target disk was remounted read-only at 02:14.\n\n"
    "- The kernel log shows I/O errors on `/dev/sdb1`.\n- The job has failed since the 14th.");

// Each test opens the real main window through openConversation(), reaches one message's actions
// with actionsOf(), builds its menu and triggers items by id. The results are then read from the
// clipboard, the feedback text or the server's request list. Copy feedback runs on the fixture's
// manual clock, so its expiry is stepped by hand instead of waited for.
class MessageActionsWindow : public test::AppShellTest {
protected:
    // The factory has to be in place before a window opens a conversation, because stores made by
    // it take their time from `clock`. The clipboard belongs to the whole process, so it is
    // emptied to keep one test's copy from passing for another's.
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
        QGuiApplication::clipboard()->clear();
    }
    // The window goes first, so no surface still shows a store when the shared registry is reset.
    // The registry outlives the test and its factory was built with this fixture's clock, so the
    // factory is removed too before the base class tears down.
    void TearDown() override
    {
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        AppShellTest::TearDown();
    }

    /// The main window with the backup session's conversation tab in front.
    /// `prepare` runs before the first rows are built.
    SessionConversationSurface* openConversation(const std::function<void(SessionConversationSurface*)>& prepare = {})
    {
        // The order matters: the app is built on the context, the machine list is refreshed before
        // the window exists, and selecting the tab is what makes the conversation view that
        // findChild looks for.
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 800);
        window->show();
        const SessionAccessTarget backup{MachineID("server"), CLIKind("claude"), test::demoBackupID, "Fix the nightly backup job"};
        const SelectedTerminal chat = SelectedTerminal::conversation(backup);
        window->content()->state().setSelected(chat);
        auto* view = window->content()->detail()->surface(chat)->findChild<MacSessionConversationView*>();
        // Callers assert on the result, so a missing view ends the test there instead of crashing
        // on the next line.
        if (!view) return nullptr;
        SessionConversationSurface* surface = view->surface();
        // The surface exists here but the event loop has not yet been run to wait for its rows, so
        // a writer or handler set by `prepare` is in place when they are built.
        if (prepare) prepare(surface);
        // The row of bk-007 serves as the sign that the demo conversation has arrived. A timeout
        // only records a failure, and the surface is returned all the same.
        EXPECT_TRUE(test::waitUntil([&] { return surface->model()->indexOf(QStringLiteral("bk-007")) >= 0; }));
        return surface;
    }
    // A message's actions live inside its row widget, so the row is scrolled to and laid out
    // before the widget is asked for. The result is null when the row is unknown, has no widget or
    // carries no actions.
    ChatMessageActions* actionsOf(SessionConversationSurface* surface, const QString& id)
    {
        if (!surface->scrollView()->scrollToRow(id, false)) return nullptr;
        surface->scrollView()->layoutNow();
        QWidget* row = surface->scrollView()->widgetFor(id);
        return row ? row->findChild<ChatMessageActions*>() : nullptr;
    }
    // Separators are left out, so the order checks compare item titles alone and do not change
    // when the grouping does.
    static QStringList menuTitles(QMenu* menu)
    {
        QStringList titles;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) titles.append(action->text());
        return titles;
    }
    // Items are found by object name, so a changed title does not break the lookup. The ASSERT
    // leaves only this helper, which must return void for it to compile; the calling test runs on
    // after a missing item.
    static void trigger(QMenu* menu, const QString& id)
    {
        QAction* action = menu->findChild<QAction*>(id);
        ASSERT_TRUE(action) << id.toStdString();
        action->trigger();
    }
    // The count covers the server's whole run, so a test takes a reading first and compares the
    // difference.
    int appLogPosts() { return server().hitCount(QStringLiteral("/api/app-log")); }

    std::unique_ptr<MainWindow> window;
};

// The feedback expiry is traced on the manual clock. The first copy at 0 ms would clear at 2000,
// but the second at 1500 moves the end to 3500. The text must therefore still show at 2500 and
// 3499, and be gone at 3500.
TEST_F(MessageActionsWindow, MenuOrderCopyFlavoursAndCopiedClearsTwoSecondsAfterTheLatestCopy)
{
    SessionConversationSurface* surface = openConversation();
    ASSERT_TRUE(surface);
    ChatMessageActions* actions = actionsOf(surface, QStringLiteral("bk-004"));
    ASSERT_TRUE(actions);
    // The actions hold the Markdown source and not the rendered text, and the copy flavours below
    // are derived from that source.
    EXPECT_EQ(actions->inputs().text, kAgentReply);

    // The window's composer takes replies; nothing selected: no "Copy selection".
    std::unique_ptr<QMenu> menu(actions->makeMenu());
    EXPECT_EQ(menuTitles(menu.get()),
              (QStringList{"Reply", "Copy", "Copy as Markdown", "Copy as HTML", "Copy as text", "Select text",
                           QStringLiteral("Select more\u2026"), "Save image", "Copy as image"}));

    // "Copy": the Markdown as plain text, its HTML rendering as HTML.
    trigger(menu.get(), QStringLiteral("message-menu-copy"));
    // Both formats are read as raw bytes, so each is checked as it was offered, without Qt
    // converting one kind of text into another.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(QString::fromUtf8(data->data("text/plain")), kAgentReply);
    EXPECT_EQ(QString::fromUtf8(data->data("text/html")), MessageCopyFormats::html(kAgentReply));
    // The expected HTML above comes from the same formatter as the copied one. This line ties it
    // to the content: the two "- " lines must have become list items.
    EXPECT_TRUE(QString::fromUtf8(data->data("text/html")).contains(QStringLiteral("<li>")));
    EXPECT_EQ(actions->feedback(), QStringLiteral("Copied"));

    // A second copy 1.5 s later: "Copied" stays until 2 s after it.
    clock.advance(1500);
    EXPECT_EQ(actions->feedback(), QStringLiteral("Copied"));
    // A new menu is made for each copy, and the unique_ptr deletes it at the end of the test.
    std::unique_ptr<QMenu> again(actions->makeMenu());
    trigger(again.get(), QStringLiteral("message-menu-copy-html"));
    clock.advance(1000); // 2.5 s after the first copy
    EXPECT_EQ(actions->feedback(), QStringLiteral("Copied"));
    clock.advance(999);
    EXPECT_EQ(actions->feedback(), QStringLiteral("Copied"));
    clock.advance(1);
    EXPECT_EQ(actions->feedback(), std::nullopt);

    // "Copy as HTML" put the source on the clipboard as plain text only.
    data = QGuiApplication::clipboard()->mimeData();
    // With text/plain as the only format, a rich text editor has no HTML to pick up and pastes the
    // tags themselves.
    EXPECT_EQ(data->formats(), QStringList{"text/plain"});
    EXPECT_EQ(data->text(), MessageCopyFormats::html(kAgentReply));
    // "Copy as text" and "Copy as Markdown".
    std::unique_ptr<QMenu> third(actions->makeMenu());
    trigger(third.get(), QStringLiteral("message-menu-copy-text"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), MessageCopyFormats::plain(kAgentReply));
    // The source has backticks around `rsync` and `/dev/sdb1`, so their absence shows that the
    // markup was stripped and not merely passed through.
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QLatin1Char('`')));
    std::unique_ptr<QMenu> fourth(actions->makeMenu());
    trigger(fourth.get(), QStringLiteral("message-menu-copy-markdown"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kAgentReply);
}

// A refused copy is followed along three paths: the number of writer calls, the feedback text on
// the row and the reports that reach the server. The later burst shows that the limit applies to
// the reports and not to the attempts.
TEST_F(MessageActionsWindow, ARefusingWriterShowsTheFailureAndPostsOneThrottledReport)
{
    int writes = 0;
    // The writer is set through `prepare`, so the rows are built with it. Returning false is how
    // it reports that the text was not written.
    SessionConversationSurface* surface = openConversation([&writes](SessionConversationSurface* s) {
        s->setMessageCopyWriter([&writes](const QString&) {
            ++writes;
            return false;
        });
    });
    ASSERT_TRUE(surface);
    ChatMessageActions* actions = actionsOf(surface, QStringLiteral("bk-007"));
    ASSERT_TRUE(actions);
    // Read before the copy, so posts made while the window was opening do not count towards the
    // checks below.
    const int before = appLogPosts();
    std::unique_ptr<QMenu> menu(actions->makeMenu());
    trigger(menu.get(), QStringLiteral("message-menu-copy"));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(actions->feedback(), QStringLiteral("Could not copy. Try Select text."));
    // The report travels through the outbox and over the network, so it arrives some time after
    // the feedback text, which is checked without waiting.
    ASSERT_TRUE(test::waitUntil([&] { return appLogPosts() == before + 1; }));
    const QList<homesim::SimRequest> requests = server().requests();
    QJsonObject report;
    // The loop does not stop at the first match, so `report` ends up as the latest post to this
    // path. Earlier ones, if there were any, are overwritten.
    for (const homesim::SimRequest& request : requests)
        if (request.path == QStringLiteral("/api/app-log")) report = request.json().toObject();
    EXPECT_EQ(report.value("kind").toString(), QStringLiteral("clipboard_error"));
    EXPECT_EQ(report.value("detail").toString(), QStringLiteral("Whole-message clipboard write failed"));
    EXPECT_FALSE(report.value("build").toString().isEmpty());
    // A failure text stays.
    clock.advance(5000);
    EXPECT_EQ(actions->feedback(), QStringLiteral("Could not copy. Try Select text."));

    // Thirty more refusals within the minute: the outbox's throttle holds the posts to ten in all.
    for (int i = 0; i < 30; ++i) actions->copy();
    // The condition is never true, so this runs the full 1500 ms and gives surplus posts time to
    // arrive before they are counted. Its result is false by design and is not checked.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_LE(appLogPosts() - before, 10);
    // One copy from the menu and thirty from the loop make 31: the writer is tried on every copy,
    // even when no report goes out for it.
    EXPECT_EQ(writes, 31);
}

// The test's own handler receives the reply, so the target that the menu hands over is checked
// here without the composer.
TEST_F(MessageActionsWindow, ReplyNeedsATargetAndAHandlerAndHandsOverTheQuote)
{
    std::optional<ReplyTarget> replied;
    SessionConversationSurface* surface = openConversation([&](SessionConversationSurface* s) {
        s->setReplyHandler([&replied](const ReplyTarget& target) { replied = target; });
    });
    ASSERT_TRUE(surface);
    ChatMessageActions* actions = actionsOf(surface, QStringLiteral("bk-004"));
    ASSERT_TRUE(actions);
    std::unique_ptr<QMenu> menu(actions->makeMenu());
    EXPECT_EQ(menuTitles(menu.get()).first(), QStringLiteral("Reply"));
    trigger(menu.get(), QStringLiteral("message-menu-reply"));
    // The optional is filled only by the handler, so this proves that the handler ran before its
    // value is read.
    ASSERT_TRUE(replied);
    EXPECT_EQ(replied->role, QStringLiteral("assistant"));
    EXPECT_TRUE(replied->snippet.startsWith(QStringLiteral("The job runs")));
    // The button row under an agent reply: copy, reply, save.
    EXPECT_TRUE(actions->findChild<QPushButton*>(QStringLiteral("message-copy")));
    EXPECT_TRUE(actions->findChild<QPushButton*>(QStringLiteral("message-reply")));
    EXPECT_TRUE(actions->findChild<QPushButton*>(QStringLiteral("message-save-image")));
    // The owner's own message reads as "my earlier message" and opens the sheet without HTML.
    ChatMessageActions* owner = actionsOf(surface, QStringLiteral("bk-005"));
    ASSERT_TRUE(owner);
    // The reply target is optional in the inputs, so it is asserted before its role is read.
    ASSERT_TRUE(owner->inputs().reply);
    EXPECT_EQ(owner->inputs().reply->role, QStringLiteral("user"));
    // Called directly and not through a menu, since only the kind of sheet matters here. An agent
    // reply gives an HTML sheet, which the "Select text" test checks.
    owner->selectText();
    ASSERT_TRUE(owner->selectionSheet());
    EXPECT_FALSE(owner->selectionSheet()->isHtml());
}

// No handler is installed here, so the reply takes the window's own way: menu item, composer
// controller, reply bar. The controller's target and the bar's labels are both checked, because
// either could change without the other.
TEST_F(MessageActionsWindow, ReplyFromTheMenuShowsTheComposersReplyBarUntilCancelled)
{
    SessionConversationSurface* surface = openConversation();
    ASSERT_TRUE(surface);
    auto* view = window->findChild<MacSessionConversationView*>();
    ASSERT_TRUE(view);
    MacComposerCard* composer = view->composer();
    ASSERT_TRUE(composer);
    ChatReplyBar* bar = composer->replyBar();
    // isHidden() reads the bar's own flag, so the answer does not depend on whether its parents
    // are on screen.
    EXPECT_TRUE(bar->isHidden());

    // "Reply" on the agent's answer, then on the owner's own message: the bar
    // follows the latest choice.
    const struct {
        const char* id;
        QString heading;
        QString snippetStart;
        QString role;
    } cases[] = {
        {"bk-004", QStringLiteral("Replying to ") + CLIKind("claude").displayName(), QStringLiteral("The job runs"),
         QStringLiteral("assistant")},
        {"bk-005", QStringLiteral("Replying to yourself"), QString(), QStringLiteral("user")},
    };
    // The reply is not cancelled between the rounds, so the second one starts with the bar still
    // showing the agent's quote and proves that a new target replaces it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ChatMessageActions* actions = actionsOf(surface, QString::fromLatin1(c.id));
        ASSERT_TRUE(actions);
        std::unique_ptr<QMenu> menu(actions->makeMenu());
        trigger(menu.get(), QStringLiteral("message-menu-reply"));
        ASSERT_TRUE(composer->controller()->replyTarget());
        EXPECT_EQ(composer->controller()->replyTarget()->role, c.role);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(bar->headingLabel()->text(), c.heading);
        EXPECT_TRUE(bar->snippetLabel()->text().startsWith(c.snippetStart));
        // The bar must quote exactly what the message's actions offered, whatever that text is, so
        // a snippet cut differently on the way would show here.
        EXPECT_EQ(bar->snippetLabel()->text(), actions->inputs().reply->snippet);
    }
    // The bar's cancel button ends the reply.
    QTest::mouseClick(bar->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(composer->controller()->replyTarget());
    EXPECT_TRUE(bar->isHidden());
}

// Selection mode is entered once for each way of ending it. The second round thus also shows that
// the mode can be started again after it was ended with the button.
TEST_F(MessageActionsWindow, SelectMoreHoldsTheTranscriptUntilDoneSelectingOrAnotherAction)
{
    SessionConversationSurface* surface = openConversation();
    ASSERT_TRUE(surface);
    auto* view = window->findChild<MacSessionConversationView*>();
    ASSERT_TRUE(view);
    QPushButton* done = view->doneSelectingButton();
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->isHidden());
    ChatMessageActions* actions = actionsOf(surface, QStringLiteral("bk-004"));
    ASSERT_TRUE(actions);

    // What ends the selection mode that "Select more…" started.
    const struct {
        const char* name;
        std::function<void()> end;
    } ends[] = {
        {"Done selecting", [&] { QTest::mouseClick(done, Qt::LeftButton); }},
        {"another menu action", [&] {
             std::unique_ptr<QMenu> menu(actions->makeMenu());
             trigger(menu.get(), QStringLiteral("message-menu-copy-text"));
         }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        std::unique_ptr<QMenu> menu(actions->makeMenu());
        trigger(menu.get(), QStringLiteral("message-menu-select-more"));
        // The surface's mode and the button's visibility are checked as a pair on entry and on
        // exit, so neither can be left behind.
        EXPECT_TRUE(surface->selectionMode());
        EXPECT_FALSE(done->isHidden());
        EXPECT_EQ(done->toolTip(), QStringLiteral("Resume scrolling and following"));
        e.end();
        EXPECT_FALSE(surface->selectionMode());
        EXPECT_TRUE(done->isHidden());
    }
}

// A run takes the id of its first message. The three messages bk-h01 to bk-h03 become the single
// row bk-h01, and the other two ids are not found in the model until the row's own view unfolds
// them.
TEST_F(MessageActionsWindow, HelperMessagesBetweenTheTurnsFoldIntoOneRunThatUnfolds)
{
    SessionConversationSurface* surface = openConversation();
    ASSERT_TRUE(surface);
    // A helper's note, the agent's reply to it and a system notice: one row at the note.
    const int run = surface->model()->indexOf(QStringLiteral("bk-h01"));
    // indexOf() gives a negative number for an id without a row, so this must hold before row(run)
    // is read.
    ASSERT_GE(run, 0);
    EXPECT_EQ(surface->model()->row(run).kind, ChatTranscriptRow::Kind::agentRun);
    EXPECT_LT(surface->model()->indexOf(QStringLiteral("bk-h02")), 0);
    EXPECT_LT(surface->model()->indexOf(QStringLiteral("bk-h03")), 0);
    // The owner's next message comes directly after the run. If one of the folded messages still
    // had its own row between them, the distance would be larger than one.
    EXPECT_EQ(surface->model()->indexOf(QStringLiteral("bk-005")), run + 1);

    ASSERT_TRUE(surface->scrollView()->scrollToRow(QStringLiteral("bk-h01"), false));
    surface->scrollView()->layoutNow();
    auto* view = surface->scrollView()->widgetFor(QStringLiteral("bk-h01"))->findChild<AgentMessageRunView*>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->header());
    // Only the end of the name is compared, which leaves the mark in front of "Update:" out of
    // this check.
    EXPECT_TRUE(view->header()->accessibleName().endsWith(
        QStringLiteral(" Update: Thanks: that matches the failed runs since the 14th.")));
    // Pending show and layout events are delivered first, because mouseClick aims at the middle of
    // the header and needs its final geometry.
    QCoreApplication::processEvents();
    QTest::mouseClick(view->header(), Qt::LeftButton);
    // Opening the group also opens the agent's reply in full, while the helper's note and the
    // notice stay compact. Those two are the row buttons counted below.
    EXPECT_EQ(view->state().openRows, QSet<QString>{QStringLiteral("bk-h02")});
    QCoreApplication::processEvents();
    ASSERT_EQ(view->rowButtons().size(), 2);
    EXPECT_TRUE(AgentMessageRunView::senderLineOf(view->rowButtons().first())->text().startsWith(
        QStringLiteral("disk-watch: /dev/sdb1 went read-only")));
    // The agent's reply is its ordinary row, with the message actions of any reply.
    auto* reply = view->findChild<ChatMessageActions*>();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->inputs().text, QStringLiteral("Thanks: that matches the failed runs since the 14th."));
}

// The text view inside the bubble holds the selection, and the actions read it twice: when a menu
// is made, to decide whether to offer the item, and when the copy is carried out.
TEST_F(MessageActionsWindow, CopySelectionTakesTheBubblesSelectedText)
{
    SessionConversationSurface* surface = openConversation();
    ASSERT_TRUE(surface);
    ChatMessageActions* actions = actionsOf(surface, QStringLiteral("bk-007"));
    ASSERT_TRUE(actions);
    auto* text = actions->content()->findChild<ReadableTextView*>();
    ASSERT_TRUE(text);
    // A known text is put on the clipboard, so a copy with nothing selected can be shown to leave
    // it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Nothing selected: no item; the action itself says so.
    std::unique_ptr<QMenu> plain(actions->makeMenu());
    EXPECT_NE(menuTitles(plain.get()).first(), QStringLiteral("Copy selection"));
    actions->copySelection();
    EXPECT_EQ(actions->feedback(), QStringLiteral("Nothing selected."));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // "smartctl" selected (the first word of the reply).
    text->setSelection(0, 8);
    EXPECT_EQ(text->selectedText(), QStringLiteral("smartctl"));
    // The selection is made before this menu, because the item appears only in a menu that is
    // built while text is selected.
    std::unique_ptr<QMenu> menu(actions->makeMenu());
    EXPECT_EQ(menuTitles(menu.get()).first(), QStringLiteral("Copy selection"));
    trigger(menu.get(), QStringLiteral("message-menu-copy-selection"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("smartctl"));
    EXPECT_EQ(actions->feedback(), QStringLiteral("Copied"));
}

// The sheet shows rendered text but keeps the raw message. Its button copies the selected part of
// what is shown, or the whole Markdown source when nothing is selected.
TEST_F(MessageActionsWindow, SelectTextOpensTheSheetWhoseCopyButtonFollowsTheSelection)
{
    SessionConversationSurface* surface = openConversation();
    ASSERT_TRUE(surface);
    ChatMessageActions* actions = actionsOf(surface, QStringLiteral("bk-004"));
    ASSERT_TRUE(actions);
    std::unique_ptr<QMenu> menu(actions->makeMenu());
    trigger(menu.get(), QStringLiteral("message-menu-select-text"));
    MessageTextSelectionSheet* sheet = actions->selectionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isHtml()); // an agent reply
    QTextBrowser* browser = sheet->browser();
    EXPECT_EQ(browser->objectName(), QStringLiteral("message-selection-text"));
    EXPECT_TRUE(browser->isReadOnly());
    const QString shown = browser->document()->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The job runs rsync as the backup user")));
    // The "- " of the source is shown as a bullet and a tab, so the sheet holds a rendered list
    // and not the Markdown line.
    EXPECT_TRUE(shown.contains(QStringLiteral("\u2022\tThe kernel log")));
    EXPECT_FALSE(shown.contains(QLatin1Char('`')));
    EXPECT_EQ(sheet->copyButton()->text(), QStringLiteral("Copy"));
    EXPECT_EQ(sheet->copyButton()->accessibleName(), QStringLiteral("Copy full text"));

    QTextCursor cursor(browser->document());
    // In "The job runs", positions 4 to 7 enclose "job": T is at 0 and the space at 3. KeepAnchor
    // leaves the start at 4 while the end moves. The browser sees the selection only once
    // setTextCursor hands the cursor back.
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    browser->setTextCursor(cursor);
    EXPECT_EQ(sheet->copyButton()->text(), QStringLiteral("Copy selection"));
    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("job"));
    EXPECT_EQ(sheet->copyButton()->text(), QStringLiteral("Copied"));
    // Cleared selection: the whole raw message, and "Copied" stays.
    browser->setTextCursor(QTextCursor(browser->document()));
    sheet->copy();
    // The backticks are back in the copied text, although the browser does not show them: the
    // whole copy comes from the message source.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kAgentReply);
    EXPECT_EQ(sheet->copyButton()->text(), QStringLiteral("Copied"));

    // Snapshots for review: the transcript with its button rows, and the sheet.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    // Saving an image does not create folders, so the directory must exist first.
    QDir().mkpath(dir);
    EXPECT_TRUE(surface->grab().toImage().save(dir + QStringLiteral("/message-actions.png")));
    EXPECT_TRUE(sheet->window()->grab().toImage().save(dir + QStringLiteral("/select-text-sheet.png")));

    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    // The sheet goes away with some delay after the click, so its pointer in the actions is
    // polled. The local `sheet` must not be used after this.
    EXPECT_TRUE(test::waitUntil([&] { return actions->selectionSheet() == nullptr; }));
}

// A handler stands in for the save panel, so no dialog opens. It captures `answer` by reference:
// empty means cancelled, and the path assigned later is what the next save receives.
TEST_F(MessageActionsWindow, SaveImageWritesAPngAndACancelledPanelChangesNothing)
{
    QTemporaryDir folder;
    std::optional<QString> answer;
    QString proposed;
    SessionConversationSurface* surface = openConversation([&](SessionConversationSurface* s) {
        s->setImageSavePath([&](const QString& suggested) {
            proposed = suggested;
            return answer;
        });
    });
    ASSERT_TRUE(surface);
    ChatMessageActions* actions = actionsOf(surface, QStringLiteral("bk-007"));
    ASSERT_TRUE(actions);

    actions->saveAsImage(); // cancelled
    // The handler ran and was given a suggested name, so the missing feedback below comes from the
    // cancel and not from a save that never started.
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("Tolvane message ")) && proposed.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(actions->feedback(), std::nullopt);

    answer = folder.filePath(QStringLiteral("bubble.png"));
    std::unique_ptr<QMenu> menu(actions->makeMenu());
    trigger(menu.get(), QStringLiteral("message-menu-save-image"));
    EXPECT_EQ(actions->feedback(), QStringLiteral("Image saved."));
    // The file is read back from disk, so the checks cover the written PNG and not just the
    // feedback text.
    QImageReader reader(*answer);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    EXPECT_GE(image.width(), 680);
    // "Image saved." follows the same two seconds as "Copied" and is gone at exactly 2000 ms.
    clock.advance(2000);
    EXPECT_EQ(actions->feedback(), std::nullopt);

    // Copy as image: the picture on the clipboard.
    std::unique_ptr<QMenu> copyMenu(actions->makeMenu());
    trigger(copyMenu.get(), QStringLiteral("message-menu-copy-image"));
    EXPECT_EQ(actions->feedback(), QStringLiteral("Image copied."));
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
}

} // namespace
} // namespace tolvane
