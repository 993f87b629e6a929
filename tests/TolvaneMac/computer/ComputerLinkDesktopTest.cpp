// The ways into the Computer screen besides the header, through the main
// window against the demo fleet: the demo message's "openComputer=2" link
// opens the screen at Computer 2, where the sign-in card and the internet
// chip follow what the demo reports (scripted per slot) and the needs-you
// card's button takes control; a tapped notification opens the slot it
// names; the information sheet's Computer row shows the live status.
#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"
#include "TolvaneKit/views/computer/ComputerLoginCard.h"
#include "TolvaneKit/views/computer/ComputerNeedsYouBanner.h"
#include "TolvaneKit/views/computer/ComputerOffCard.h"
#include "TolvaneKit/views/computer/ComputerSwitcher.h"
#include "TolvaneKit/views/computer/ComputerTitleRow.h"
#include "TolvaneKit/views/computer/ComputerView.h"
#include "TolvaneKit/views/computer/ComputerViewModel.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"
#include "TolvaneKit/views/header/SessionTitleSheet.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/window/ComputerLinkHost.h"
#include "homesim/frames/ComputerFrames.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/support/RunTask.h"

#include "homesim/SimRequest.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// The demo conversation whose transcript holds the row "on-computer". The three strings must match
// the demo fleet's machine, CLI and session, since the first test selects its tab by them.
const SessionConversationTarget kComputerLinkChat{QStringLiteral("workstation"), QStringLiteral("claude"),
                                                  QStringLiteral("s-onboarding")};

// Opens the main window on the signed-in demo before each test. A test changes what the demo
// reports with script(), brings the change to the screen with nextRead(), then waits for the
// widget that should follow.
class ComputerLinkDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so the value is in place for whatever that step starts.
        // TearDown unsets it last, which keeps it out of later tests in the same process.
        qputenv("TOLVANE_HOMESIM_COMPUTER_START_MS", "0");
        test::AppShellTest::SetUp();
        homesim::ComputerFrames::install();
        storeDemoSession(false);
        // script() posts to the demo server by itself, outside the app, so it needs a signed-in
        // cookie of its own.
        cookie = signInToDemo(QString::fromLatin1(test::kShellDemoPassword));
        SessionConversationStore::Services services;
        services.clock = &clock;
        // The registry is shared by the whole process and this factory holds a pointer to the
        // fixture's clock. TearDown therefore has to remove the factory before the fixture goes
        // away.
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = test::shownMainWindow(*app);
        // A fatal failure here makes googletest skip the test body but still run TearDown, so
        // TearDown must cope with a SetUp that stopped at this point.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window goes first, while the frame source, the workspaces and the base fixture that
        // its views may use are still there.
        window.reset();
        homesim::setComputerFrameSource({});
        // Workspaces are dropped before the factory that made them, and both before the clock they
        // were given is destroyed with the fixture.
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        test::AppShellTest::TearDown();
        qunsetenv("TOLVANE_HOMESIM_COMPUTER_START_MS");
    }
    ComputerLinkHost* linkHost() const { return window->content()->controller<ComputerLinkHost>(); }
    // Gives null until the host has a sheet and that sheet is visible, so it can be polled while
    // the screen opens. The view belongs to the open sheet; don't keep the pointer past its
    // closing.
    ComputerView* shownScreen() const
    {
        ComputerLinkHost* host = linkHost();
        return host && host->sheet() && host->sheet()->isVisible() ? host->view() : nullptr;
    }
    /// Clicks the link of the demo message "on-computer" whose address starts with `start`.
    void clickLink(MacSessionConversationView* view, const QString& start)
    {
        ChatTranscriptScrollView* scroll = view->surface()->scrollView();
        const QString id = QStringLiteral("on-computer");
        // The row may not be in the transcript yet, so the scroll is retried until it succeeds. A
        // fatal assertion in this helper ends only the helper; the caller carries on and fails at
        // its own next wait.
        ASSERT_TRUE(test::waitUntil([&] { return scroll->scrollToRow(id, false); }));
        // The row's widget is looked up straight after the scroll, so the layout is run now
        // instead of on a later turn of the event loop.
        scroll->layoutNow();
        QWidget* row = scroll->widgetFor(id);
        ASSERT_TRUE(row);
        for (ReadableTextView* text : row->findChildren<ReadableTextView*>()) {
            // Rendering the widget once makes it lay out its text. Without laid-out lines the
            // position lookup below would have nothing to return.
            text->grab();
            const QTextDocument& document = text->document();
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    // A link is a text fragment whose format carries an address. Matching by
                    // prefix lets an address with further parameters match too, and the first
                    // match wins.
                    if (!fragment.charFormat().anchorHref().startsWith(start)) continue;
                    // Fragment positions count from the start of the document, but a block's
                    // layout counts from the block. A link at 40, 10 characters long, in a block
                    // starting at 30 gives 40 - 30 + 5 = 15, its middle character.
                    const int at = fragment.position() - block.position() + fragment.length() / 2;
                    const QTextLine line = block.layout()->lineForTextPosition(at);
                    ASSERT_TRUE(line.isValid());
                    // The middle of the line's height and the x of the link's middle character, so
                    // the click stays clear of the link's edges. For a link that wraps, it is the
                    // line holding that character.
                    const QPointF inLayout(line.cursorToX(at), line.y() + line.height() / 2);
                    // Three offsets add up here: the text area inside the widget, the block inside
                    // the document, and the point inside the block's layout. Leaving one out would
                    // click beside the link.
                    const QPoint point = text->textRect().topLeft() + (block.layout()->position() + inLayout).toPoint();
                    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, point);
                    return;
                }
        }
        // Reached only when nothing matched. The addresses found in the row go into the failure
        // message, so a changed demo link can be told from a missing one.
        QStringList seen;
        for (ReadableTextView* text : row->findChildren<ReadableTextView*>())
            for (QTextBlock block = text->document().begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it)
                    if (!it.fragment().charFormat().anchorHref().isEmpty()) seen.append(it.fragment().charFormat().anchorHref());
        FAIL() << "no link starting with " << start.toStdString() << " in row " << id.toStdString() << " among "
               << seen.join(QLatin1Char(' ')).toStdString();
    }
    /// Scripts the demo's slot through homesim's own route.
    void script(const QByteArray& body)
    {
        const Reply r = send("POST", QStringLiteral("/api/homesim/computer/script"), body,
                             HeaderList{{"Content-Type", "application/json"}, {"Cookie", cookie}});
        // The server's reply is printed on failure, because a script it refuses would otherwise
        // only show up later as a wait that times out.
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
    }
    /// The screen's next status read (its poll waits on the manual clock).
    void nextRead(ComputerView* view)
    {
        // Counted before the clock moves, so a read made earlier cannot end the wait.
        const int before = server().hitCount(QStringLiteral("/api/home/computer/status"));
        clock.advance(ComputerViewModel::pollIntervalMs);
        ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(QStringLiteral("/api/home/computer/status")) > before; }));
        // The hit counts the request, not its answer. This short real wait lets the reply reach
        // the model; callers still wait for the widget they expect.
        QTest::qWait(50);
        (void)view;
    }
    // The JSON bodies of the requests to one path, in the order the server lists them. A body that
    // is not a JSON object gives an empty object, whose values read as 0 or an empty string.
    QList<QJsonObject> posted(const QString& path)
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& request : server().requestsTo(path)) out.append(QJsonDocument::fromJson(request.body).object());
        return out;
    }

    std::unique_ptr<MainWindow> window;
    QByteArray cookie;
};

// One open screen goes through all the steps, and each script builds on the state left by the one
// before, so the steps can't be reordered freely.
TEST_F(ComputerLinkDesktop, TheDemoMessagesLinkOpensComputer2WithItsSignInCardAndBanner)
{
    ASSERT_TRUE(linkHost());
    MacSessionConversationView* chat = test::selectChatTab(*window, kComputerLinkChat, QStringLiteral("Rewrite the onboarding flow"));
    ASSERT_TRUE(chat);
    clickLink(chat, QStringLiteral("tolvane://open?openComputer=2"));
    ASSERT_TRUE(test::waitUntil([&] { return shownScreen() != nullptr; }));
    ComputerView* view = shownScreen();
    EXPECT_EQ(linkHost()->openedSlot(), 2);
    // The sheet can be visible before its first status has arrived, and the card depends on that
    // status, so both are awaited together.
    ASSERT_TRUE(test::waitUntil([&] { return view->model().status() && view->loginCard()->isVisible(); }));
    EXPECT_EQ(view->model().activeSlot(), 2);
    EXPECT_TRUE(view->loginCard()->copyButton()->isVisible());
    ComputerNeedsYouBanner* banner = view->needsYouBanner();
    EXPECT_FALSE(banner->isVisible()) << "the home route, nobody needed";

    // A sign-in link that is no https page opens nothing and says so on the message line.
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd"}) {
        SCOPED_TRACE(link);
        // The link is placed between two raw strings without JSON escaping. That works for these
        // two values because neither holds a quote or a backslash.
        script(QByteArray(R"({"slot": 2, "exitNode": {"name": "studio-mac", "healthy": false, "reason": "needs_login", "loginUrl": ")") +
               link + R"("}})");
        nextRead(view);
        ASSERT_TRUE(test::waitUntil([&] { return view->loginCard()->openButton()->isVisible(); }));
        QTest::mouseClick(view->loginCard()->openButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return view->model().message() == ComputerLoginCard::refusedNotice(); }));
        EXPECT_TRUE(fake.urlOpener->opened.isEmpty());
        QTest::mouseClick(view->loginCard()->copyButton(), Qt::LeftButton);
        // Only opening is restricted to https. Copying hands over the reported text unchanged, so
        // the person can still see what was sent.
        EXPECT_EQ(fake.clipboard->contents, QString::fromLatin1(link)) << "copied as it is";
    }

    // The link has not arrived yet: the card waits without buttons.
    script(R"({"slot": 2, "exitNode": {"name": "studio-mac", "healthy": false, "reason": "needs_login"}})");
    nextRead(view);
    // The same needs_login reason as before but with no loginUrl, so the card has nothing to open
    // or copy and shows its waiting label.
    ASSERT_TRUE(test::waitUntil([&] { return view->loginCard()->waitingLabel()->isVisible(); }));
    EXPECT_FALSE(view->loginCard()->copyButton()->isVisible());

    // Browsing through the server's internet instead: the chip, with the link to copy.
    script(R"({"slot": 2, "route": "server", "exitNode": {"name": "studio-mac", "healthy": false, "reason": "needs_login",
               "loginUrl": "https://login.example.com/connect"}})");
    nextRead(view);
    ASSERT_TRUE(test::waitUntil([&] { return banner->internetChip()->isVisible(); }));
    EXPECT_FALSE(view->loginCard()->isVisible());
    // The banner has two parts that appear independently, the internet chip and the needs-you
    // card. This step expects the chip alone and the next one the card alone.
    EXPECT_FALSE(banner->card()->isVisible());
    EXPECT_EQ(banner->chipText()->text(), "Using server internet — home internet is off (a sign-in is needed)");
    ASSERT_TRUE(banner->copyButton()->isVisible());
    QTest::mouseClick(banner->copyButton(), Qt::LeftButton);
    EXPECT_EQ(fake.clipboard->contents, "https://login.example.com/connect");
    EXPECT_EQ(banner->copyButton()->text(), "Copied");
    QTest::mouseClick(banner->recheckButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !posted("/api/home/computer/recheck-internet").isEmpty(); }));
    // A body without a slot would read as 0, so comparing with 2 also proves that the request
    // names the slot.
    EXPECT_EQ(posted("/api/home/computer/recheck-internet").last().value("slot").toInt(), 2);

    // Home internet back and a login waiting for a person: the card only, whose button takes control.
    script(R"({"slot": 2, "exitNode": {"name": "studio-mac", "healthy": true}, "route": null, "homeReason": null,
               "controller": "agent", "agent": {"cli": "codex", "id": "codex-signup", "title": "Check the sign-up"},
               "needsHuman": {"kind": "login", "note": "Sign in to docs.example.com with the test account", "count": 2}})");
    nextRead(view);
    ASSERT_TRUE(test::waitUntil([&] { return banner->card()->isVisible(); }));
    EXPECT_FALSE(banner->internetChip()->isVisible());
    EXPECT_FALSE(view->loginCard()->isVisible());
    // The sentence joins the agent's title, the kind "login" and the site, which is picked out of
    // the note's text. The rest of the note and the count of 2 do not appear.
    EXPECT_EQ(banner->sentence()->text(), "Check the sign-up needs you: a login on docs.example.com. Take control, then Give back.");
    EXPECT_TRUE(view->switcher()->findChild<QWidget*>(QStringLiteral("computer-slot-needs-you-2")));
    QTest::mouseClick(banner->actButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !posted("/api/home/computer/control").isEmpty(); }));
    EXPECT_EQ(posted("/api/home/computer/control").last().value("mode").toString(), "human");
    EXPECT_EQ(posted("/api/home/computer/control").last().value("slot").toInt(), 2);
    // The posted request shows only what was asked for. This waits until the model itself reports
    // the person in control, and the test does not advance the clock for it.
    ASSERT_TRUE(test::waitUntil([&] { return view->model().current() && view->model().current()->controllerWord() == "human"; }));

    // The screen's own back button dismisses it; the host is idle again.
    linkHost()->sheet()->close();
    // Closing finishes on a later turn of the event loop. Both the sheet and the count of open
    // views must clear, and `view` must not be used from here on.
    ASSERT_TRUE(test::waitUntil([&] { return !linkHost()->sheet() && context->computerLink().openViews() == 0; }));
}

TEST_F(ComputerLinkDesktop, ATappedNotificationOpensTheSlotItNames)
{
    ASSERT_TRUE(linkHost());
    // The slot travels as the string "3" in the notification's data, not as a number, so the path
    // from the tap to the screen has to parse it.
    Q_EMIT fake.notifier->actionInvoked(QStringLiteral("computer-3"), QStringLiteral("default"),
                                        QVariantMap{{QStringLiteral("openComputer"), QStringLiteral("3")}},
                                        QStringLiteral("Computer 3 needs you"));
    ASSERT_TRUE(test::waitUntil([&] { return shownScreen() != nullptr; }));
    ComputerView* view = shownScreen();
    EXPECT_EQ(linkHost()->openedSlot(), 3);
    // The off card is checked without a wait of its own, so the status has to be there first.
    ASSERT_TRUE(test::waitUntil([&] { return view->model().status() && view->model().activeSlot() == 3; }));
    EXPECT_TRUE(view->offCard()->isVisible()) << "the demo's third computer is off";
}

TEST_F(ComputerLinkDesktop, TheInformationSheetsComputerRowShowsTheLiveStatus)
{
    const SelectedTerminal tab = SelectedTerminal::conversation(
        SessionAccessTarget{MachineID("server"), CLIKind("claude"), "s-api-rate", "Add rate limits to the public API"});
    window->content()->state().setSelected(tab);
    QWidget* surface = window->content()->detail()->surface(tab);
    // Each step tolerates null, so a missing surface or header fails the assertion below instead
    // of crashing the test run.
    SessionHeaderBar* header = surface ? surface->findChild<SessionHeaderBar*>() : nullptr;
    ASSERT_TRUE(header);
    QTest::mouseClick(header->shell()->titleButton(), Qt::LeftButton);
    ComputerTitleRow* row = header->titleSheet()->computerRow();
    ASSERT_TRUE(row && row->isVisible());
    // The demo's first computer waits for a CAPTCHA.
    ASSERT_TRUE(test::waitUntil([&] { return row->status().has_value(); }));
    // Text and dot are derived from the status, so they are compared only after the row has one.
    EXPECT_EQ(row->shown().text, "Needs you");
    EXPECT_EQ(row->shown().dot, SessionActivity::Tint::amber);
    // The row reads the status only while its sheet is shown. Hiding the sheet below must end
    // that, or every conversation once looked at could keep polling.
    EXPECT_TRUE(row->isReading());
    header->shell()->setTitleSheetShown(false);
    ASSERT_TRUE(test::waitUntil([&] { return !row->isReading(); })) << "a closed sheet reads nothing";
}

} // namespace
} // namespace tolvane
