// The Computer screen through the main window against the demo fleet: a
// conversation's title opens the information sheet, whose "Open your
// computer" row closes the sheet and opens the screen on the demo computer;
// with the owner in control, clicks on the zoomed stage, named keys and
// typed text reach the demo computer (its next frame shows the click) while
// control characters and the window's shortcuts do not; with an agent in
// control nothing is sent, the shield takes the click and the wheel scrolls
// the picture.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"
#include "TolvaneKit/views/computer/ComputerControlPill.h"
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/views/computer/ComputerKeepWarmSetting.h"
#include "TolvaneKit/views/computer/ComputerKeyboardBar.h"
#include "TolvaneKit/views/computer/ComputerOffCard.h"
#include "TolvaneKit/views/computer/ComputerStatusChips.h"
#include "TolvaneKit/views/computer/ComputerSwitcher.h"
#include "TolvaneKit/views/computer/ComputerTopBar.h"
#include "TolvaneKit/views/computer/ComputerTitleRow.h"
#include "TolvaneKit/views/computer/ComputerView.h"
#include "TolvaneKit/views/computer/ComputerViewModel.h"
#include "TolvaneKit/views/computer/ComputerZoomControl.h"
#include "TolvaneKit/views/computer/ComputerZoomHost.h"
#include "TolvaneKit/views/computer/ComputerZoomMacView.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"
#include "TolvaneKit/views/header/SessionTitleSheet.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "homesim/demo/ComputerDemo.h"
#include "homesim/frames/ComputerFrames.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include "homesim/SimRequest.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>
#include <QtWebSockets/QWebSocket>
#include <QtWidgets/QMenu>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace tolvane {
namespace {

// SetUp prepares only the environment and the stores. Each test then calls openComputer(), which
// builds the app and the window and walks to the screen as a person would.
class ComputerScreenDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        // Read from a member, so a derived fixture can choose another start time in its
        // constructor, which googletest runs before SetUp.
        qputenv("TOLVANE_HOMESIM_COMPUTER_START_MS", startMs);
        qputenv("TOLVANE_HOMESIM_COMPUTER_FPS", "20");
        test::AppShellTest::SetUp();
        homesim::ComputerFrames::install();
        SessionConversationStore::Services services;
        services.clock = &clock;
        // This factory lives in a registry shared by the process and points at the fixture's
        // clock, so TearDown has to clear it again.
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // Destroys the views before the things they draw from. `header` points into this window
        // and is invalid from here on.
        window.reset();
        homesim::setComputerFrameSource({});
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        test::AppShellTest::TearDown();
        qunsetenv("TOLVANE_HOMESIM_COMPUTER_START_MS");
        qunsetenv("TOLVANE_HOMESIM_COMPUTER_FPS");
    }
    /// The window, a conversation, its information sheet, then "Open your computer".
    ComputerView* openComputer()
    {
        // A function that returns a value can't use the ASSERT macros. Problems are recorded with
        // EXPECT or returned as null, so every caller must check the result before using it.
        makeContext();
        storeDemoSession(true);
        makeApp();
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 860);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Keyboard focus goes only to the active window. The Computer screen's sheet is made
        // active in the same way below, and without that its stage would not get the focus that
        // the typing test waits for.
        QApplication::setActiveWindow(window.get());
        const SelectedTerminal tab = SelectedTerminal::conversation(
            SessionAccessTarget{MachineID("server"), CLIKind("claude"), "s-api-rate", "Add rate limits to the public API"});
        window->content()->state().setSelected(tab);
        QWidget* surface = window->content()->detail()->surface(tab);
        // Kept in a member because the header owns the way to the sheet: tests use it later to see
        // the screen close and to open it again.
        header = surface ? surface->findChild<SessionHeaderBar*>() : nullptr;
        if (!header) return nullptr;
        QTest::mouseClick(header->shell()->titleButton(), Qt::LeftButton);
        EXPECT_TRUE(header->shell()->isTitleSheetShown());
        ComputerTitleRow* row = header->titleSheet()->computerRow();
        EXPECT_TRUE(row && row->isVisible());
        if (!row) return nullptr;
        EXPECT_EQ(row->accessibleName(), "Open your computer");
        EXPECT_EQ(row->objectName(), "computer-title-row");
        EXPECT_EQ(header->titleSheet()->sectionTitles().first(), "Computer");
        QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_FALSE(header->shell()->isTitleSheetShown()) << "the sheet closes first";
        EXPECT_FALSE(header->computerSheet()) << "the screen opens on the next turn";
        // The click has only asked for the screen, which appears once the event loop runs, as it
        // does during this wait. A timeout gives null, which fails the caller's assertion.
        if (!test::waitUntil([&] { return header->computerSheet() && header->computerSheet()->isVisible(); })) return nullptr;
        // Gives null when the sheet shows some other widget, so a wrong screen fails in the same
        // place as a missing one.
        auto* view = qobject_cast<ComputerView*>(header->computerSheet()->frame());
        QApplication::setActiveWindow(header->computerSheet());
        return view;
    }
    // True once the active slot has a viewer, a decoded picture and a stage to act on. Tests wait
    // for this before touching the stage, since each of the three can still be missing just after
    // the screen opens.
    bool hasFrame(ComputerView* view) const
    {
        ComputerSlotViewer* viewer = view->model().viewers().existing(view->model().activeSlot());
        return viewer && !viewer->stream().currentImage().isNull() && view->activeStage();
    }
    // What the demo computer has received, in order, limited to one kind of action when a name is
    // given. An empty name returns everything, which is how the tests show that nothing was sent.
    QList<QJsonObject> sent(const QString& action = {}) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& input : homesim::computerDemoInputs())
            if (action.isEmpty() || input.value("action").toString() == action) out.append(input);
        return out;
    }
    // Sends press and release straight to the widget with exactly the given text. QTest::keyClick
    // offers the key to the window's shortcuts first, so this is the way to bring a control
    // character such as \x17 to the stage itself.
    static void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &up);
    }

    std::unique_ptr<MainWindow> window;
    SessionHeaderBar* header = nullptr;
    // A start time of zero unless a derived fixture changes it before SetUp runs.
    QByteArray startMs = "0";
};

/// A computer takes a moment to start, so the starting card can be seen.
class ComputerChromeDesktop : public ComputerScreenDesktop {
protected:
    // This has to happen in the constructor: SetUp passes the value to the environment, so a
    // change in the test body would come too late.
    ComputerChromeDesktop() { startMs = "700"; }
    // Bodies of the requests to one path, parsed as JSON. They are compared as whole objects
    // below, so an extra field in a request fails as well as a missing one.
    QList<QJsonObject> posted(const QString& path)
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& request : server().requestsTo(path)) out.append(QJsonDocument::fromJson(request.body).object());
        return out;
    }
    /// Slots whose stream socket is open on the server.
    QList<int> streamedSlots()
    {
        QList<int> streamed;
        // The slot is read from the address each socket was opened with. An address without one
        // would count as slot 0, which no expected list contains.
        for (QWebSocket* socket : server().openWebSockets(QStringLiteral("/api/home/computer/stream")))
            streamed.append(QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("slot")).toInt());
        // Sockets are listed in no promised order, so the slots are sorted: 3 and 1 become 1, 3
        // and can be compared with a fixed list.
        std::sort(streamed.begin(), streamed.end());
        return streamed;
    }
};

} // namespace

TEST_F(ComputerScreenDesktop, TheInformationSheetOpensTheScreenAndClosingItStopsThePoll)
{
    ComputerView* view = openComputer();
    ASSERT_TRUE(view);
    EXPECT_GE(view->width(), ComputerView::minimumWidth);
    EXPECT_GE(view->height(), ComputerView::minimumHeight);
    EXPECT_EQ(context->computerLink().openViews(), 1);
    // Opening the sheet and receiving a picture are separate steps. The checks below describe a
    // screen that is already showing the computer.
    ASSERT_TRUE(test::waitUntil([&] { return hasFrame(view); }));
    EXPECT_EQ(view->model().activeSlot(), 1);
    EXPECT_TRUE(view->model().isPolling());
    EXPECT_EQ(view->stage()->objectName(), "computer-stage");
    EXPECT_EQ(view->stageValue(), "100%");
    // The demo's slot 1 is driven by its agent.
    EXPECT_TRUE(view->watchingChip()->isVisible());
    EXPECT_EQ(view->watchingChip()->findChild<QLabel*>("computer-watching-text")->text(), "Watching Release checklist");
    EXPECT_EQ(view->controlPill()->pill()->text(), "Take control");
    EXPECT_EQ(view->controlPill()->pill()->toolTip(), "The mouse and keyboard come to you. Agents wait until you give it back.");

    QTest::mouseClick(view->findChild<QWidget*>("computer-back"), Qt::LeftButton);
    // The screen goes with its sheet, so `view` is not used after this wait; the second half of
    // the test works from `header`.
    ASSERT_TRUE(test::waitUntil([&] { return !header->computerSheet(); }));
    EXPECT_EQ(context->computerLink().openViews(), 0);

    // Opened again: a fresh screen.
    QTest::mouseClick(header->shell()->titleButton(), Qt::LeftButton);
    QTest::mouseClick(header->titleSheet()->computerRow(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return header->computerSheet() && header->computerSheet()->isVisible(); }));
    EXPECT_NE(qobject_cast<ComputerView*>(header->computerSheet()->frame()), nullptr);
    // One, not two: the first screen must have given back its place in the count when it closed.
    EXPECT_EQ(context->computerLink().openViews(), 1);
}

TEST_F(ComputerScreenDesktop, TheOwnerInControlClicksTypesAndScrollsTheRemotePage)
{
    ComputerView* view = openComputer();
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([&] { return hasFrame(view); }));
    // Control is asked for through the same pill a person would use. The keyboard bar does not
    // exist until control is granted, so the wait checks for null before asking whether it is
    // visible.
    QTest::mouseClick(view->controlPill()->pill(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return view->keyboardBar() && view->keyboardBar()->isVisible(); }));
    EXPECT_FALSE(view->shield()->isVisible());
    EXPECT_EQ(view->controlPill()->pill()->text(), "Give back to Release checklist");
    ComputerZoomMacView* stage = view->activeStage();
    ComputerSlotViewer* viewer = view->model().viewers().existing(1);
    // Typing needs the stage focused, and the focus arrives some time after control does.
    ASSERT_TRUE(test::waitUntil([&] { return stage->hasFocus(); }));

    // Zoomed twice by the window's shortcut: it never reaches the page.
    const qsizetype before = sent().size();
    QTest::keyClick(stage, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(stage, Qt::Key_Equal, Qt::ControlModifier);
    // Two steps take the scale from 1 to 1.5. The two button clicks that follow take it to 2, so
    // shortcut and button act on the same zoom.
    EXPECT_DOUBLE_EQ(viewer->zoom().scale, 1.5);
    QTest::mouseClick(view->zoomControl()->zoomInButton(), Qt::LeftButton);
    QTest::mouseClick(view->zoomControl()->zoomInButton(), Qt::LeftButton);
    // Fatal because the mapping below writes the factor 2 into its formula; at another scale its
    // expected point would be wrong.
    ASSERT_DOUBLE_EQ(viewer->zoom().scale, 2);
    EXPECT_EQ(view->stageValue(), "200%");
    QTest::keyClick(stage, Qt::Key_W, Qt::ControlModifier);
    // Ctrl+W again, this time past the shortcuts and with its control character as text. The stage
    // itself has to drop it, because no shortcut steps in.
    press(stage, Qt::Key_W, Qt::ControlModifier, QStringLiteral("\x17"));
    press(stage, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QApplication::processEvents();
    // Nothing can be awaited when nothing should arrive, so a fixed wait gives a stray input time
    // to reach the demo.
    QTest::qWait(100);
    EXPECT_EQ(sent().size(), before) << "shortcuts and control characters send nothing";

    // A click at the top-left of the zoomed stage is the offset mapped to page points.
    const ComputerZoomState zoom = viewer->zoom();
    const QSizeF viewport = stage->viewportSize();
    // The offset counts pixels of the enlarged picture and the page is 1280 by 800 points. With a
    // viewport 1000 wide the picture is 2000 wide, so an offset of 500 gives 500 / 2000 * 1280 =
    // 320.
    const int x = int(std::round(zoom.offsetX / (viewport.width() * 2) * 1280));
    const int y = int(std::round(zoom.offsetY / (viewport.height() * 2) * 800));
    // With an offset near zero, a click sent without any mapping would give the same answer. This
    // makes sure the zoomed view really starts inside the page.
    ASSERT_GT(x, 100);
    // (QTest reads the point (0, 0) as the centre: the press is sent as it is.)
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(0, 0), stage->viewport()->mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(stage->viewport(), &down);
    // On release the left button is the one that changed but is no longer held, hence NoButton as
    // the second value. Press and release share one point, so they make a click and not a drag.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(0, 0), stage->viewport()->mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(stage->viewport(), &up);
    // Press and release together must give exactly one click, not one input each.
    ASSERT_TRUE(test::waitUntil([&] { return sent("click").size() == 1; }));
    EXPECT_EQ(sent("click").first().value("x").toInt(), x);
    EXPECT_EQ(sent("click").first().value("y").toInt(), y);
    EXPECT_EQ(sent("click").first().value("slot").toInt(), 1);
    // The next frame shows the click: the marker's line crosses the point.
    const int frames = viewer->stream().counters().decoded;
    // Waits for at least two more frames, because the first one decoded after the click may have
    // been drawn before the click arrived.
    ASSERT_TRUE(test::waitUntil([&] { return viewer->stream().counters().decoded > frames + 1; }));
    // Ten pixels to the right of the point, on the marker's horizontal line. At scale 2 the view
    // starts no further than the middle of the page, so x + 10 stays inside the picture.
    const QColor marker = viewer->stream().currentImage().pixelColor(x + 10, y);
    // Red is bounded from below and green from above instead of matching one exact colour, which
    // leaves room for small differences in the decoded picture.
    EXPECT_GT(marker.red(), 170);
    EXPECT_LT(marker.green(), 110);

    press(stage, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    press(stage, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00E9"));
    press(stage, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    // Return and Tab travel as named keys, while a printable character travels as text. Their own
    // texts, \r and \t, must not arrive as typed text too, so exactly one "keys" input is
    // expected.
    ASSERT_TRUE(test::waitUntil([&] { return sent("key").size() == 2 && sent("keys").size() == 1; }));
    EXPECT_EQ(sent("key").at(0).value("key"), "Enter");
    EXPECT_EQ(sent("key").at(1).value("key"), "Tab");
    EXPECT_EQ(sent("keys").first().value("text"), QStringLiteral("\u00E9"));
    EXPECT_TRUE(stage->hasFocus()) << "Tab stays with the page";

    // One notch down, given only as an angle of -120 with no pixel distance. The page's deltaY
    // counts the other way, so the demo receives 120.
    QWheelEvent wheel(QPointF(100, 100), stage->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(stage->viewport(), &wheel);
    ASSERT_TRUE(test::waitUntil([&] { return sent("scroll").size() == 1; }));
    EXPECT_EQ(sent("scroll").first().value("deltaY").toInt(), 120);
    EXPECT_EQ(sent("scroll").first().value("deltaX").toInt(), 0);
    EXPECT_EQ(viewer->zoom(), zoom) << "the page scrolls, not the picture";
}

// Each way of reaching the page is tried: on the shield, on the stage beneath it and by key. One
// check at the end then covers all of them.
TEST_F(ComputerScreenDesktop, WithAnAgentInControlNothingIsSentAndTheWheelScrollsThePicture)
{
    ComputerView* view = openComputer();
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([&] { return hasFrame(view); }));
    ASSERT_TRUE(view->shield()->isVisible());
    ComputerZoomMacView* stage = view->activeStage();
    ComputerSlotViewer* viewer = view->model().viewers().existing(1);
    const QPoint middle = view->stage()->rect().center();
    // childAt returns the topmost child at a point, so this proves the stacking order and not just
    // that the shield is visible.
    EXPECT_EQ(view->stage()->childAt(middle), view->shield()) << "the shield lies over the picture";
    QTest::mouseClick(view->shield(), Qt::LeftButton, {}, middle);
    // Goes round the shield to the stage itself. The stage must refuse input by its own rule too,
    // not only because something covers it.
    QTest::mouseClick(stage->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    press(stage, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    press(stage, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));

    QTest::mouseClick(view->zoomControl()->zoomInButton(), Qt::LeftButton);
    QTest::mouseClick(view->zoomControl()->zoomInButton(), Qt::LeftButton);
    // The picture has to be larger than the viewport before a wheel can scroll it.
    ASSERT_DOUBLE_EQ(viewer->zoom().scale, 1.5);
    const ComputerZoomState zoomed = viewer->zoom();
    QWheelEvent wheel(QPointF(middle), view->stage()->mapToGlobal(QPointF(middle)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The same downward notch that scrolls the page when the owner drives. Here it arrives on the
    // shield and moves the local picture, so nothing has to go to the demo.
    QApplication::sendEvent(view->shield(), &wheel);
    // (Down by the wheel's 120 pixels, or as far as the zoomed page reaches.)
    EXPECT_GT(viewer->zoom().offsetY, zoomed.offsetY + 100);
    EXPECT_LE(viewer->zoom().offsetY, zoomed.offsetY + 120);
    EXPECT_EQ(viewer->zoom().offsetX, zoomed.offsetX);
    // Ctrl with the wheel zooms around the pointer, whoever drives.
    QWheelEvent ctrl(QPointF(10, 10), stage->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(stage->viewport(), &ctrl);
    // One notch up enlarges the picture by a tenth: 1.5 becomes 1.65.
    EXPECT_DOUBLE_EQ(viewer->zoom().scale, 1.65);
    // Real time for any input to arrive, so that an empty list means nothing was sent and not that
    // it was read too early.
    QTest::qWait(100);
    EXPECT_TRUE(sent().isEmpty());
    // Not merely hidden: the bar is never made while the agent keeps control.
    EXPECT_FALSE(view->keyboardBar());
}

// Runs as one sequence on one screen. The lists of open streams grow from step to step, so each
// expected list depends on the slots visited before.
TEST_F(ComputerChromeDesktop, TheOffCardTurnsOnTheMenuRestartsAndKeepsWarmAndSlotsSwitch)
{
    ComputerView* view = openComputer();
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([&] { return hasFrame(view); }));
    ComputerSwitcher* switcher = view->switcher();
    ASSERT_TRUE(switcher->isVisible());
    ASSERT_EQ(switcher->cells().size(), 3);
    EXPECT_EQ(switcher->card(3)->accessibleName(), "Computer 3, off, Off");
    EXPECT_EQ(view->topBar()->statusChip()->objectName(), "computer-status-chip");
    EXPECT_FALSE(view->topBar()->statusChip()->text().isEmpty());
    // Only the slot on show streams at first; slot 2 connects when it is chosen further down.
    ASSERT_TRUE(test::waitUntil([&] { return streamedSlots() == QList<int>{1}; }));

    // Slot 3 is off: its card turns it on, and the card shows it starting.
    QTest::mouseClick(switcher->card(3), Qt::LeftButton);
    // The choice takes effect at once in the model, so no wait is needed, while the card below
    // depends on a view update and is awaited.
    EXPECT_EQ(view->model().activeSlot(), 3);
    ASSERT_TRUE(test::waitUntil([&] { return view->offCard()->isVisible() && view->offCard()->mode() == ComputerOffCard::Mode::off; }));
    EXPECT_EQ(view->offCard()->objectName(), "computer-off-card");
    EXPECT_EQ(view->offCard()->title(), "Your computer is off");
    EXPECT_EQ(streamedSlots(), QList<int>{1}) << "the ready slot's stream stays connected";
    QTest::mouseClick(view->offCard()->button(), Qt::LeftButton);
    // The start delay set by this fixture keeps the starting state up long enough to be seen here.
    ASSERT_TRUE(test::waitUntil([&] { return view->offCard()->mode() == ComputerOffCard::Mode::starting; }));
    EXPECT_EQ(view->offCard()->title(), "Starting your computer…");
    // The disabled button keeps a second click from asking for another start, which fits the
    // single request expected next.
    EXPECT_FALSE(view->offCard()->button()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return posted("/api/home/computer/start").size() == 1; }));
    EXPECT_EQ(posted("/api/home/computer/start").first(), (QJsonObject{{"slot", 3}}));
    // The next polls (on the test's clock) see it ready.
    ASSERT_TRUE(test::waitUntil([&] {
        // One advance could land before the demo has finished starting and would read "starting"
        // again. Moving the clock at each check keeps the polls coming until one reads it as
        // ready.
        clock.advance(ComputerViewModel::pollIntervalMs);
        return !view->offCard()->isVisible();
    }, std::chrono::milliseconds(5000)));
    // Slot 3 joins and slot 1 stays: switching away does not drop the stream of a running
    // computer.
    ASSERT_TRUE(test::waitUntil([&] { return streamedSlots() == (QList<int>{1, 3}); }));

    // Slot 2 from the switcher; restart from the menu stops, then starts it.
    QTest::mouseClick(switcher->card(2), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return streamedSlots() == (QList<int>{1, 2, 3}); }));
    QTest::mouseClick(view->topBar()->menuButton(), Qt::LeftButton);
    ASSERT_TRUE(view->topBar()->menu() && view->topBar()->menu()->isVisible());
    QStringList rows;
    for (QAbstractButton* row : view->topBar()->menuRows()) rows.append(row->text());
    // Both labels name the active slot, so this also shows that the menu follows the switcher.
    EXPECT_EQ(rows, (QStringList{"Restart Computer 2", "Turn off Computer 2"}));
    // Slot 3's start request is still recorded. Without clearing it, the list of start requests
    // below would hold two entries instead of one.
    server().clearRequests();
    QTest::mouseClick(view->topBar()->menuRows().first(), Qt::LeftButton);
    EXPECT_FALSE(view->topBar()->menu() && view->topBar()->menu()->isVisible()) << "the menu closes first";
    // The two requests are read without a wait afterwards, so both must have reached the server by
    // the time this message appears.
    ASSERT_TRUE(test::waitUntil([&] { return view->model().message() == QStringLiteral("Restarting Computer 2."); }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(posted("/api/home/computer/stop"), (QList<QJsonObject>{QJsonObject{{"slot", 2}}}));
    EXPECT_EQ(posted("/api/home/computer/start"), (QList<QJsonObject>{QJsonObject{{"slot", 2}}}));
    EXPECT_FALSE(view->model().messageIsError());

    // The menu's keep-warm switch saves.
    ASSERT_FALSE(homesim::computerDemoKeepWarm().contains(1));
    QTest::mouseClick(view->topBar()->menuButton(), Qt::LeftButton);
    ComputerKeepWarmSetting* keepWarm = view->topBar()->keepWarmSetting();
    ASSERT_TRUE(keepWarm);
    // A click on a disabled or hidden switch would be lost, so the test waits until it can take
    // one.
    ASSERT_TRUE(test::waitUntil([&] { return keepWarm->control()->isEnabled() && keepWarm->control()->isVisible(); }));
    QTest::mouseClick(keepWarm->control(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return homesim::computerDemoKeepWarm().contains(1); }));
    // Slot 3 must be in the set as well after the save; a save that left only slot 1 there would
    // fail here.
    EXPECT_TRUE(homesim::computerDemoKeepWarm().contains(3));
}

} // namespace tolvane
