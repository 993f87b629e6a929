// The demo message's links, clicked in a conversation of the main window:
// a page link opens the least page viewer with the page's record, the
// add-a-computer link the setup sheet, "file:" only the refused
// notice, and (with a display for the web view) a web link the web sheet.
#include "TolvaneKit/views/machines/ComputerSetupSheet.h"
#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/pages/LinkHost.h"
#include "TolvaneKit/views/pages/PageLinkCard.h"
#include "TolvaneKit/web/MacWebSheet.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "homesim/demo/PagesDemo.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/support/RunTask.h"

#include <QtCore/QDir>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Drives the links of one fixed conversation, mostly by simulated mouse clicks, and checks which
// window, sheet or outside opener answers. A test opens the chat with openChat, finds a link by
// the start of its address with clickLink, and reads the outcome from the link host, the content's
// link router or the fake URL opener. openChat has to run first, because the window that the other
// helpers work through is null until then. Two tests split on TOLVANE_WEB_DISPLAY: one runs only
// while it is unset or empty, the other only while it has a value.
const SessionConversationTarget kPagesChat{QStringLiteral("workstation"), QStringLiteral("claude"),
                                           QStringLiteral("s-onboarding")};

class PagesWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
        SessionConversationStore::Services services;
        // The services take the address of the fixture's clock, so this factory must not stay
        // installed after the fixture is gone; TearDown replaces it with an empty one.
        services.clock = &clock;
        // The registry is shared by the whole process, so the factory has to be in place before
        // openChat makes a window and selects a conversation.
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // The window goes before the shared registry is reset, so no conversation view is left on
        // screen while its workspace is dropped.
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        AppShellTest::TearDown();
    }
    // Builds context, app and window in that order, each needing the one before, and returns the
    // chat view of the selected tab; callers check it for null.
    MacSessionConversationView* openChat()
    {
        // Set before the context and app exist, so they never see the clock's earlier time.
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = test::shownMainWindow(*app);
        return test::selectChatTab(*window, kPagesChat, QStringLiteral("Rewrite the onboarding flow"));
    }
    /// Clicks, in the demo's links message, the link whose address starts with `start`.
    void clickLink(MacSessionConversationView* view, const QString& start)
    {
        ChatTranscriptScrollView* scroll = view->surface()->scrollView();
        // The row may not be there at first, so the scroll is tried until it succeeds. The helper
        // returns void because the ASSERT macros leave through a plain return; a failure here ends
        // the helper, not the calling test.
        ASSERT_TRUE(test::waitUntil([&] { return scroll->scrollToRow(QStringLiteral("on-pages"), false); }));
        scroll->layoutNow();
        QWidget* row = scroll->widgetFor(QStringLiteral("on-pages"));
        ASSERT_TRUE(row);
        for (ReadableTextView* text : row->findChildren<ReadableTextView*>()) {
            // The picture is thrown away. Rendering is what counts, since the line lookup below
            // needs text that has been laid out.
            text->grab();
            const QTextDocument& document = text->document();
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    if (!fragment.charFormat().anchorHref().startsWith(start)) continue;
                    // Fragment positions count from the start of the document, layout positions
                    // from the start of the block. A link of 10 characters at 120 in a block
                    // starting at 100 gives 20 + 5 = 25, the middle of the link rather than its
                    // edge.
                    const int at = fragment.position() - block.position() + fragment.length() / 2;
                    const QTextLine line = block.layout()->lineForTextPosition(at);
                    ASSERT_TRUE(line.isValid());
                    const QPointF inLayout(line.cursorToX(at), line.y() + line.height() / 2);
                    // Moves the point from the block's layout to the document and then to the
                    // widget. With the text at (4, 6), the block at (0, 40) and the point at (30,
                    // 26), the click lands on (34, 72).
                    const QPoint point = text->textRect().topLeft() + (block.layout()->position() + inLayout).toPoint();
                    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, point);
                    // Only the first match is clicked, so `start` should be long enough to pick
                    // out one link.
                    return;
                }
        }
        // Reached only when nothing matched; the addresses that were found go into the failure
        // message.
        QStringList seen;
        for (ReadableTextView* text : row->findChildren<ReadableTextView*>())
            for (QTextBlock block = text->document().begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it)
                    if (!it.fragment().charFormat().anchorHref().isEmpty()) seen.append(it.fragment().charFormat().anchorHref());
        FAIL() << "no link starting with " << start.toStdString() << " among " << seen.join(QLatin1Char(' ')).toStdString();
    }
    // Looks at the row as it is now, without scrolling or waiting. False means either that no link
    // matches or that the row has no widget.
    bool hasLink(MacSessionConversationView* view, const QString& start)
    {
        QWidget* row = view->surface()->scrollView()->widgetFor(QStringLiteral("on-pages"));
        if (!row) return false;
        for (ReadableTextView* text : row->findChildren<ReadableTextView*>())
            for (QTextBlock block = text->document().begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().anchorHref().startsWith(start)) return true;
        return false;
    }
    LinkHost* host() const { return window->content()->linkHost(); }
    /// With TOLVANE_SCREENS_DIR set (the screenshots run under Xvfb), writes
    /// `widget`'s window there as `name`.png.
    static void screen(QWidget* widget, const QString& name)
    {
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QApplication::processEvents();
        QDir().mkpath(screens);
        widget->window()->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Several labels can carry this name, so only a visible one counts as a notice; null means
    // none is showing.
    QLabel* refusedNotice(MacSessionConversationView* view) const
    {
        for (QLabel* label : view->findChildren<QLabel*>(QStringLiteral("readable-link-refused")))
            if (label->isVisible()) return label;
        return nullptr;
    }

    // Built on the base fixture's app, so it must be destroyed before that app is.
    std::unique_ptr<MainWindow> window;
};

TEST_F(PagesWindow, WithoutWebViewsAPageLinkOpensOutside)
{
    if (!qEnvironmentVariableIsEmpty("TOLVANE_WEB_DISPLAY")) GTEST_SKIP() << "the run without a display";
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    clickLink(view, QStringLiteral("https://pages.tolvane.app/p/"));
    // The fake opener records addresses, so the test can count them; the wait allows for an
    // opening that comes after the click returns.
    ASSERT_TRUE(test::waitUntil([&] { return fake.urlOpener->opened.size() == 1; }));
    EXPECT_EQ(fake.urlOpener->opened.first().path(), "/p/" + QString::fromLatin1(homesim::kDemoPageIds[0]) + "/");
    EXPECT_FALSE(host()->pageViewerWindow());
    EXPECT_FALSE(window->content()->linkRouter()->page());
}

TEST_F(PagesWindow, TheMessageShowsACardForItsPageLink)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    ChatTranscriptScrollView* scroll = view->surface()->scrollView();
    ASSERT_TRUE(test::waitUntil([&] { return scroll->scrollToRow(QStringLiteral("on-pages"), false); }));
    scroll->layoutNow();
    QWidget* row = scroll->widgetFor(QStringLiteral("on-pages"));
    ASSERT_TRUE(row);
    const QList<PageLinkCard*> cards = row->findChildren<PageLinkCard*>();
    // The message holds other links too, but only the page link gets a card.
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first()->link().pageId, QString::fromLatin1(homesim::kDemoPageIds[0]));
    // The link's text first, then the page's own title from its record.
    EXPECT_TRUE(test::waitUntil([&] { return cards.first()->title() == "Release 2.4 plan"; }));
    screen(cards.first(), QStringLiteral("page-link-card"));
}

TEST_F(PagesWindow, TheAppsOwnAndFileLinksOpenNothingOutside)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    clickLink(view, QStringLiteral("tolvane://add-computer"));
    ASSERT_TRUE(test::waitUntil([&] { return host()->addComputerWindow() && host()->addComputerWindow()->isVisible(); }));
    // The link opens the add-a-computer sheet, which asks the server for nothing until a link is created.
    auto* sheet = qobject_cast<ComputerSetupSheet*>(host()->addComputerWindow()->frame());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("computer-setup-status"))->text(), "Create a setup link to get started.");
    EXPECT_EQ(server().hitCount("/api/home/machines/setup-ticket"), 0);
    EXPECT_FALSE(host()->webSheetWindow());
    EXPECT_FALSE(host()->pageViewerWindow());
    sheet->findChild<QPushButton*>(QStringLiteral("computer-setup-close"))->click();
    // Closing must also clear the router's state, not just hide the window.
    EXPECT_TRUE(test::waitUntil([&] { return !window->content()->linkRouter()->addComputerPresented(); }));

    // The same message's "file:" link is plain text: nothing to click, nothing opened.
    EXPECT_TRUE(hasLink(view, QStringLiteral("https://pages.tolvane.app/p/")));
    // The check above found a link in this same row, so false here means the link is absent, not
    // the row.
    EXPECT_FALSE(hasLink(view, QStringLiteral("file:")));
    EXPECT_FALSE(refusedNotice(view));
    EXPECT_TRUE(fake.urlOpener->opened.isEmpty());
}

TEST_F(PagesWindow, AWebLinkOpensTheWebSheet)
{
    if (qEnvironmentVariableIsEmpty("TOLVANE_WEB_DISPLAY")) GTEST_SKIP() << "needs a display for the web view (run under xvfb-run)";
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    clickLink(view, baseUrl().toString() + QStringLiteral("/demo/web/welcome.html"));
    // webSheet() is tested first, so the window is not touched before there is a sheet.
    ASSERT_TRUE(test::waitUntil([&] { return host()->webSheet() && host()->webSheetWindow()->isVisible(); }));
    auto* sheet = qobject_cast<MacWebSheet*>(host()->webSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->url(), QUrl(baseUrl().toString() + QStringLiteral("/demo/web/welcome.html")));
    // The title comes from the loaded page, so this wait has a longer limit.
    EXPECT_TRUE(test::waitUntil([&] { return sheet->shownTitle() == "Welcome to the demo fleet"; }, std::chrono::seconds(30)));
    EXPECT_GE(host()->webSheetWindow()->width(), MacWebSheet::minimumSheetWidth);
    QTest::qWait(500); // the page's first frame
    screen(sheet, QStringLiteral("pages-web-sheet"));
    // Nothing may have gone outside yet, so the count of 1 below belongs to the button alone.
    EXPECT_TRUE(fake.urlOpener->opened.isEmpty());
    sheet->findChild<QPushButton*>(QStringLiteral("web-sheet-open-in-browser"))->click();
    EXPECT_EQ(fake.urlOpener->opened.size(), 1);
    sheet->findChild<QPushButton*>(QStringLiteral("web-sheet-close"))->click();
    EXPECT_TRUE(test::waitUntil([&] { return !window->content()->linkRouter()->browser(); }));
}

} // namespace
} // namespace tolvane
