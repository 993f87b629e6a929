// The conversation tab of the main window as the owner uses it: messages
// sent one after another each keep the "✓ Delivered" mark the stand-in
// server's receipt gives them, no "check the conversation" note stays over
// the composer once the sends have succeeded, and the transcript shows every
// line of every row whatever the width the window gives it.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/views/chat/SessionDeliveryMarkView.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacComposerController.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>

namespace tolvane {
namespace {

class SendDeliveryWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        Preferences().remove(MainWindowContent::railHiddenKey);
        storeDemoSession(false);
        // Stores made through this factory get a plain pointer to the fixture's clock. It has to
        // be set before openChat builds the window, and TearDown resets the registry and installs
        // an empty factory so that no later store is given a clock that has gone.
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // The window goes first, since it was built on app and shows a store made by the registry
        // that is reset below.
        window.reset();
        Preferences().remove(MainWindowContent::railHiddenKey);
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        AppShellTest::TearDown();
    }
    MacSessionConversationView* openChat(const SessionAccessTarget& target)
    {
        // The clock is set to the present before anything is built; context, app and window then
        // follow in that order because each is made from the one before.
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 860);
        window->show();
        const SelectedTerminal tab = SelectedTerminal::conversation(target);
        // The tab is selected first, then its surface is fetched from the detail area and the
        // conversation view is looked up among that surface's descendants.
        window->content()->state().setSelected(tab);
        auto* view = window->content()->detail()->surface(tab)->findChild<MacSessionConversationView*>();
        // A failed EXPECT does not leave the function, so a null view can still be returned; both
        // callers assert it before use.
        EXPECT_TRUE(view && view->store() && view->composer());
        return view;
    }
    /// The text the row of `id` shows under its bubble, laid out in view.
    static QString shownMark(MacSessionConversationView* view, const QString& id)
    {
        ChatTranscriptScrollView* scroll = view->surface()->scrollView();
        // The bracketed answers separate a row that cannot be scrolled to, a row with no widget
        // and a row with no mark. None equals a real label, so a failed comparison tells which
        // step was missed.
        if (!scroll->scrollToRow(id, false)) return QStringLiteral("(no row)");
        scroll->layoutNow();
        QWidget* row = scroll->widgetFor(id);
        if (!row) return QStringLiteral("(not shown)");
        auto* mark = row->findChild<SessionDeliveryMarkView*>();
        return mark ? mark->shownLabel() : QStringLiteral("(no mark)");
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(SendDeliveryWindow, ThreeSentMessagesAllShowDeliveredAndLeaveNoReviewNote)
{
    const SessionAccessTarget target{MachineID("server"), CLIKind("claude"),
                                     QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"),
                                     QStringLiteral("Fix the nightly backup job")};
    MacSessionConversationView* view = openChat(target);
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->hasCaughtUpHistory(); }));
    // After the first read the conversation follows the session's event stream.
    ASSERT_TRUE(test::waitUntil([&] {
        // Each poll moves the clock one second on, so a delay measured by that clock passes
        // without waiting it out in real time.
        clock.advance(1000);
        return !server().openStreams(QStringLiteral("/api/home/chat/stream")).isEmpty();
    }));
    MacComposerCard* composer = view->composer();
    MacAttachmentTextView* field = composer->textView();
    ChatTranscriptModel* rows = view->surface()->model();
    // Counts from here, so that message i is awaited as exactly i requests more than the window
    // had already made.
    const qsizetype sendsBefore = server().requestsTo("/api/home/chat/send").size();

    QStringList sent;
    for (int i = 1; i <= 3; ++i) {
        const QString text = QStringLiteral("message number %1").arg(i);
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/chat/send").size() == sendsBefore + i; }))
            << "send " << i;
        QString id;
        // A request reaching the server does not end the send. The row must have an id without the
        // "outbox-" prefix, the store must have stopped sending and the field must be empty;
        // typing sooner would add the next message to leftover text. The numbered texts differ, so
        // content is enough to find the right row.
        ASSERT_TRUE(test::waitUntil([&] {
            for (const ChatTranscriptRow& row : rows->rows())
                if (row.row && row.row->event.content == text && !row.id.startsWith("outbox-")) id = row.id;
            return !id.isEmpty() && !view->store()->isSending() && field->toPlainText().isEmpty();
        })) << "send " << i;
        sent.append(id);
        // Each answered send leaves the composer without a note to check the conversation.
        QCoreApplication::processEvents();
        EXPECT_FALSE(composer->draftLine()->isVisible()) << "after send " << i << ": "
                                                          << composer->draftLine()->text().toStdString();
        EXPECT_FALSE(composer->controller()->reviewMessage()) << "after send " << i;
    }
    EXPECT_TRUE(composer->controller()->drafts()->outbox().isEmpty());

    // Every message the server received and answered is marked delivered, in the model and on screen.
    for (const QString& id : sent) {
        const int index = rows->indexOf(id);
        ASSERT_GE(index, 0) << id.toStdString();
        ASSERT_TRUE(test::waitUntil([&] {
            // The index is looked up again on each poll because rows may move while waiting, and
            // both optionals are tested before the kind is read.
            const ChatTranscriptRow& row = rows->row(rows->indexOf(id));
            return row.row && row.row->deliveryMark && row.row->deliveryMark->kind == SessionDeliveryMark::Kind::delivered;
        })) << id.toStdString();
        // A mark in the model does not prove that it is drawn, so the label is also read from the
        // row's own widget.
        EXPECT_EQ(shownMark(view, id), QStringLiteral("\u2713 Delivered")) << id.toStdString();
    }
    // An edit after the sends leaves no note either.
    QTest::keyClicks(field, "x");
    clock.advance(1000);
    EXPECT_FALSE(composer->draftLine()->isVisible());
}

// Gives the transcript an exact width, then compares the height of each row it can scroll to, and
// of the texts inside, with the height needed at the width they got.
TEST_F(SendDeliveryWindow, EveryRowShowsAllItsLinesAtEveryWidth)
{
    const SessionAccessTarget target{MachineID("server"), CLIKind("claude"),
                                     QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"),
                                     QStringLiteral("Fix the nightly backup job")};
    MacSessionConversationView* view = openChat(target);
    ASSERT_TRUE(view);
    ChatTranscriptModel* rows = view->surface()->model();
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->hasCaughtUpHistory() && rows->indexOf("bk-007") >= 0; }));
    // The rail hidden (Ctrl+Alt+S), the transcript takes the window's width.
    if (window->content()->sidebarPane()->isVisible()) window->findChild<QAction*>("toggle-sidebar")->trigger();
    ChatTranscriptScrollView* scroll = view->surface()->scrollView();
    ASSERT_TRUE(test::waitUntil([&] { return !window->content()->sidebarPane()->isVisible(); }));
    // The part of the window's width that the transcript does not get. Starting at -1 keeps the
    // first reading from matching, so the wait ends on two equal readings in a row, at least 20 ms
    // apart.
    int chrome = -1;
    ASSERT_TRUE(test::waitUntil([&] {
        // Settled once the transcript's width stops changing.
        const int now = window->width() - scroll->viewport()->width();
        const bool same = now == chrome;
        chrome = now;
        QTest::qWait(20);
        return same;
    }));

    // Going up and back down measures 600 and 1000 twice, so a height kept from a wider layout
    // would show as cut-off lines. With a chrome of 280, a width of 600 makes the window 880 wide.
    for (const int width : {600, 1000, 1600, 1000, 600}) {
        SCOPED_TRACE(width);
        window->resize(width + chrome, 860);
        ASSERT_TRUE(test::waitUntil([&] { return scroll->viewport()->width() == width; }))
            << scroll->viewport()->width() << " in a window " << window->width() << " wide";
        scroll->layoutNow();
        int texts = 0;
        for (const ChatTranscriptRow& row : rows->rows()) {
            if (!scroll->scrollToRow(row.id, false)) continue;
            scroll->layoutNow();
            QWidget* widget = scroll->widgetFor(row.id);
            ASSERT_TRUE(widget) << row.id.toStdString();
            // The row has the height it asks for at its width...
            const int asked = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : widget->sizeHint().height();
            EXPECT_GE(widget->height(), asked) << row.id.toStdString();
            // ...and each text in it is as tall as its lines at the width it got.
            for (ReadableTextView* text : widget->findChildren<ReadableTextView*>()) {
                // Visibility is asked relative to the row, which leaves out texts hidden inside
                // it; a text without width has no lines to measure.
                if (!text->isVisibleTo(widget) || text->width() <= 0) continue;
                ++texts;
                // Extra height is accepted; less than this would cut off the last lines.
                EXPECT_GE(text->height(), text->heightForWidth(text->width()))
                    << row.id.toStdString() << ": " << text->plainText().left(60).toStdString() << " at "
                    << text->width() << " wide";
            }
            for (QLabel* label : widget->findChildren<QLabel*>()) {
                // A label that does not wrap gets no taller when narrowed, so only wrapping ones
                // can lose lines this way.
                if (!label->isVisibleTo(widget) || !label->wordWrap() || label->width() <= 0) continue;
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << row.id.toStdString() << ": " << label->text().left(60).toStdString();
            }
        }
        // Without this count, a pass in which rows were skipped or held no text views would check
        // nothing and still succeed.
        EXPECT_GT(texts, 3);
    }
}

} // namespace
} // namespace tolvane
