// The Computer screen's parts against the stand-in server's demo computers:
// the zoom control's states and shortcuts, the keyboard bar (addresses, an
// empty clipboard, keys), the reconnect card after a dropped socket and a
// retry, the stage's repaints, the tap ring's animation, and the screens.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/platform/ReduceMotionSetting.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"
#include "TolvaneKit/views/computer/ComputerControlPill.h"
#include "TolvaneKit/views/computer/ComputerKeyboardBar.h"
#include "TolvaneKit/views/computer/ComputerStreamReconnectCard.h"
#include "TolvaneKit/views/computer/ComputerTapRing.h"
#include "TolvaneKit/views/computer/ComputerTypingKeyRow.h"
#include "TolvaneKit/views/computer/ComputerView.h"
#include "TolvaneKit/views/computer/ComputerViewModel.h"
#include "TolvaneKit/views/computer/ComputerZoomControl.h"
#include "TolvaneKit/views/computer/ComputerZoomHost.h"
#include "TolvaneKit/views/computer/ComputerZoomMacView.h"
#include "homesim/demo/ComputerDemo.h"
#include "homesim/frames/ComputerFrames.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPointingDevice>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace tolvane {
namespace {

// Runs the whole Computer screen against the demo server, with status reads over HTTP and a live
// stream of frames. A test calls open(), which returns once the first frame is on a stage, and
// then takeControl() if it wants to type, scroll or paste. What the screen sends is read back from
// the demo's list of inputs, and what it shows from the widgets. Network and frames run in real
// time, but reconnects and animations wait on the manual clock. The demo's frame source is shared
// by the process, so TearDown clears it.
class ComputerScreenViews : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // Set before the server and its demo start, and removed in TearDown so that later tests in
        // the same process do not inherit them.
        qputenv("TOLVANE_HOMESIM_COMPUTER_START_MS", "0");
        qputenv("TOLVANE_HOMESIM_COMPUTER_FPS", "20");
        HomesimTest::SetUp();
        homesim::installComputerDemo(server(), [](homesim::DemoHandler h) { return h; });
        homesim::ComputerFrames::install();
    }
    void TearDown() override
    {
        // The view goes first, while the server is still up. Left to the fixture's destructor it
        // would be deleted only after TearDown had finished.
        view.reset();
        homesim::setComputerFrameSource({});
        HomesimTest::TearDown();
        qunsetenv("TOLVANE_HOMESIM_COMPUTER_START_MS");
        qunsetenv("TOLVANE_HOMESIM_COMPUTER_FPS");
    }
    ComputerView& open()
    {
        const APIClient api(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        // These are plain pointers to the fixture's members, so the view has to be destroyed
        // before they are. Declaring view last keeps that order too.
        ComputerView::Services services{&deepLink, &clock, &clipboard, &reduceMotion};
        view = std::make_unique<ComputerView>(ComputerClient(api, &session), std::nullopt, services);
        view->resize(ComputerView::idealWidth, ComputerView::idealHeight);
        view->show();
        // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and this
        // function has to return a reference.
        EXPECT_TRUE(test::waitUntil([&] { return screenHasFrame(); }));
        return *view;
    }
    // A viewer may exist before its stream has decoded a picture, and a picture before the stage
    // is there, so all three are checked. The viewer comes first because it may be null.
    bool screenHasFrame() const
    {
        ComputerSlotViewer* viewer = view->model().viewers().existing(view->model().activeSlot());
        return viewer && !viewer->stream().currentImage().isNull() && view->activeStage();
    }
    /// Takes control of the active slot with the pill, as the owner does.
    void takeControl()
    {
        ASSERT_EQ(view->controlPill()->pill()->text(), "Take control");
        QTest::mouseClick(view->controlPill()->pill(), Qt::LeftButton);
        // The press only sends a request. The keyboard bar becoming visible shows that the view
        // has taken in the server's answer.
        ASSERT_TRUE(test::waitUntil([&] { return view->keyboardBar() && view->keyboardBar()->isVisible(); }));
        ASSERT_TRUE(view->activeStage()->isHumanInControl());
    }
    // Picks one kind of input out of all that the demo received, in the order of arrival, so at(1)
    // is the second of that kind. "key" carries one named key and "keys" a pasted text.
    QList<QJsonObject> inputs(const QString& action) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& input : homesim::computerDemoInputs())
            if (input.value("action").toString() == action) out.append(input);
        return out;
    }
    void screen(QWidget* widget, const QString& name)
    {
        QApplication::processEvents();
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QDir().mkpath(screens);
        EXPECT_TRUE(widget->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    URLSession session;
    ManualClock clock;
    ComputerDeepLink deepLink;
    test::FakeClipboard clipboard;
    ReduceMotionSetting reduceMotion;
    std::unique_ptr<ComputerView> view;
};

// One control is moved up through the scales. At the bottom only zooming in is possible, at 4 only
// zooming out and fitting, and in between all three.
TEST(ComputerZoomControl, EnabledStatesFollowTheScale)
{
    struct Case {
        double scale;
        QString percent;
        bool out;
        bool fit;
        bool in;
    };
    // 1.0005 still counts as fitted, so a tiny rest from rounding does not enable the buttons.
    // 1.125 is 112.5 percent and shows as 113%.
    const QList<Case> cases{{1, "100%", false, false, true},
                            {1.0005, "100%", false, false, true},
                            {1.125, "113%", true, true, true},
                            {2, "200%", true, true, true},
                            {4, "400%", true, true, false}};
    ComputerZoomControl control(true);
    for (const Case& c : cases) {
        control.setZoom(ComputerZoomState{c.scale, 0, 0});
        EXPECT_EQ(control.percentLabel()->text(), c.percent);
        EXPECT_EQ(control.zoomOutButton()->isEnabled(), c.out) << c.scale;
        EXPECT_EQ(control.fitButton()->isEnabled(), c.fit) << c.scale;
        EXPECT_EQ(control.zoomInButton()->isEnabled(), c.in) << c.scale;
    }
    EXPECT_EQ(control.zoomOutButton()->accessibleName(), "Zoom out");
    EXPECT_EQ(control.fitButton()->accessibleName(), "Fit to screen");
    EXPECT_EQ(control.zoomInButton()->accessibleName(), "Zoom in");
    EXPECT_EQ(control.zoomOutButton()->sizeHint().width(), 30);
}

// The ring runs from scale 0.5 to 1.4 while its opacity falls from 0.85 to 0. It reads only the
// clock it was given, so the test can stop in the middle of the animation.
TEST(ComputerTapRing, GrowsAndFadesOnTheClockAndRestarts)
{
    ManualClock clock;
    QWidget stage;
    stage.resize(400, 300);
    ComputerTapRing ring(&clock, &stage);
    stage.show();
    EXPECT_FALSE(ring.isVisible());
    // The ring lies over the picture, so it must let the clicks through to what is below.
    EXPECT_TRUE(ring.testAttribute(Qt::WA_TransparentForMouseEvents));
    ring.start(QPointF(100, 80));
    EXPECT_TRUE(ring.isVisible());
    // The geometry is in whole pixels, so the centre may be off by a part of one. Hence the
    // tolerance of 1.
    EXPECT_NEAR(QRectF(ring.geometry()).center().x(), 100, 1);
    EXPECT_NEAR(QRectF(ring.geometry()).center().y(), 80, 1);
    EXPECT_DOUBLE_EQ(ring.ringScale(), 0.5);
    EXPECT_DOUBLE_EQ(ring.ringOpacity(), 0.85);
    // 11 steps of 16 make 176 ms, somewhere along the way, so only bounds are checked and the
    // curve stays free to change.
    for (int i = 0; i < 11; ++i) clock.advance(16);
    EXPECT_GT(ring.ringScale(), 0.5);
    EXPECT_LT(ring.ringScale(), 1.4);
    EXPECT_GT(ring.ringOpacity(), 0.0);
    // Another 320 ms brings the total to 496, by which time the ring has to rest exactly at its
    // end values.
    for (int i = 0; i < 20; ++i) clock.advance(16);
    EXPECT_DOUBLE_EQ(ring.ringScale(), 1.4);
    EXPECT_DOUBLE_EQ(ring.ringOpacity(), 0.0);
    ring.start(QPointF(100, 80));
    EXPECT_DOUBLE_EQ(ring.ringScale(), 0.5) << "a new click starts over";
    EXPECT_DOUBLE_EQ(ring.ringOpacity(), 0.85);
    EXPECT_EQ(ring.starts(), 2);
}

// Counts paints instead of looking at pixels: a second paint for the same frame would look right
// and still cost time on every frame.
TEST_F(ComputerScreenViews, AFrameRepaintsTheStageOnceAndAZoomStepOnce)
{
    open();
    ComputerZoomMacView* stage = view->activeStage();
    ComputerSlotViewer* viewer = view->model().viewers().existing(1);
    // The demo sends a frame only while the budget lasts.
    auto budget = std::make_shared<int>(0);
    homesim::setComputerFrameSource([budget](const homesim::ComputerDemoScreen& screen) {
        // Empty bytes mean that there is no frame this time, so the stream stays open and silent
        // until the budget is raised.
        if (*budget <= 0) return QByteArray();
        --*budget;
        return homesim::ComputerFrames::jpeg(screen);
    });
    view->model().stop();
    ComputerStreamModel& stream = viewer->stream();
    // At 20 frames a second this is three frame times, enough for frames sent before the new
    // source took over to arrive and be painted.
    QTest::qWait(150);
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        // Both counts are read before the budget is raised, or the new frame could already be in
        // them.
        const int before = stage->paintCount();
        const int frames = stream.counters().decoded;
        *budget = 1;
        ASSERT_TRUE(test::waitUntil([&] { return stream.counters().decoded == frames + 1; }));
        ASSERT_TRUE(test::waitUntil([&] { return stage->paintCount() > before; }));
        // Waits on after the first paint, so that a second one for the same frame has time to show
        // up in the count.
        QTest::qWait(60);
        QApplication::processEvents();
        EXPECT_EQ(stage->paintCount() - before, 1) << "one paint for one frame";
    }

    homesim::setComputerFrameSource({}); // no more frames
    QTest::qWait(150);
    QApplication::processEvents();
    const int still = stage->paintCount();
    QTest::mouseClick(view->zoomControl()->zoomInButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(stage->paintCount() - still, 1);
    // One press adds a quarter, from 1 to 1.25.
    EXPECT_DOUBLE_EQ(viewer->zoom().scale, 1.25);
    EXPECT_EQ(view->stageValue(), "125%");
    // The viewer's state is already on the stage, so giving it again has to be recognised as
    // equal. The count stays at the 1 from the zoom press.
    stage->adopt(viewer->zoom());
    QApplication::processEvents();
    EXPECT_EQ(stage->paintCount() - still, 1) << "an equal state paints nothing";
}

// Goes through the bar in one session: paste, single keys, then the address field. The demo's
// counts build up across the steps, so each size checked includes the earlier presses.
TEST_F(ComputerScreenViews, KeyboardBarAddressesClipboardAndKeys)
{
    open();
    takeControl();
    ComputerKeyboardBar* bar = view->keyboardBar();
    auto* error = bar->findChild<QLabel*>("computer-keyboard-error");
    ASSERT_TRUE(error);

    // An empty clipboard says so; the next key clears the line and goes out.
    clipboard.contents.clear();
    QTest::mouseClick(bar->findChild<QWidget*>("computer-key-paste"), Qt::LeftButton);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Clipboard is empty");
    EXPECT_TRUE(inputs("keys").isEmpty());
    QTest::mouseClick(bar->findChild<QWidget*>("computer-key-tab"), Qt::LeftButton);
    EXPECT_FALSE(error->isVisible());
    // Inputs travel over the network, so each check waits for the count to be reached before it
    // reads the entry.
    ASSERT_TRUE(test::waitUntil([&] { return inputs("key").size() == 1; }));
    EXPECT_EQ(inputs("key").first().value("key"), "Tab");
    QTest::mouseClick(bar->findChild<QWidget*>("computer-key-esc"), Qt::LeftButton);
    QTest::mouseClick(bar->findChild<QWidget*>("computer-key-down"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return inputs("key").size() == 3; }));
    EXPECT_EQ(inputs("key").at(1).value("key"), "Escape");
    EXPECT_EQ(inputs("key").at(2).value("key"), "ArrowDown");
    // Every input names its computer, and the screen opens on slot 1.
    EXPECT_EQ(inputs("key").at(2).value("slot"), 1);

    // Spaces are pasted as they are.
    clipboard.contents = QStringLiteral("  ");
    QTest::mouseClick(bar->findChild<QWidget*>("computer-key-paste"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return inputs("keys").size() == 1; }));
    EXPECT_EQ(inputs("keys").first().value("text"), "  ");

    // A blank address keeps Go off; a bare host goes out with https://.
    QTest::mouseClick(bar->findChild<QWidget*>("computer-goto-website"), Qt::LeftButton);
    ASSERT_TRUE(bar->isShowingAddressField());
    QLineEdit* url = bar->addressField();
    EXPECT_EQ(url->placeholderText(), "https://...");
    QTest::keyClicks(url, "   ");
    // Three spaces are blank once trimmed, so Go stays off. The Return key takes another way to
    // the same action and has to obey the same rule.
    EXPECT_FALSE(bar->goButton()->isEnabled());
    QTest::keyClick(url, Qt::Key_Return);
    EXPECT_TRUE(bar->isShowingAddressField()) << "Return on a blank address does nothing";
    url->clear();
    QTest::keyClicks(url, "docs.example.org");
    EXPECT_TRUE(bar->goButton()->isEnabled());
    QTest::mouseClick(bar->findChild<QWidget*>("computer-url-cancel"), Qt::LeftButton);
    EXPECT_FALSE(bar->isShowingAddressField());
    QTest::mouseClick(bar->findChild<QWidget*>("computer-goto-website"), Qt::LeftButton);
    // Cancel only closes the field. Sending is what empties it, as the checks after Return show.
    EXPECT_EQ(url->text(), "docs.example.org") << "cancel keeps what was typed";
    QTest::keyClick(url, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return inputs("navigate").size() == 1; }));
    EXPECT_EQ(inputs("navigate").first().value("url"), "https://docs.example.org");
    EXPECT_FALSE(bar->isShowingAddressField());
    EXPECT_TRUE(url->text().isEmpty());

    struct Address {
        QString typed;
        QString sent;
    };
    for (const Address& a : QList<Address>{{"  ftp://files.example.org/a ", "ftp://files.example.org/a"},
                                            {"about:blank", "https://about:blank"},
                                            {"  ", ""},
                                            {"example.com/path?q=1", "https://example.com/path?q=1"}})
        EXPECT_EQ(ComputerKeyboardBar::normalisedAddress(a.typed), a.sent) << a.typed.toStdString();
    screen(bar, QStringLiteral("computer-keyboard-bar"));
}

// A key sent on a dropped stream fails: the bar shows the socket's error, never what was sent.
TEST_F(ComputerScreenViews, AFailedSendShowsTheSocketsErrorOnTheBar)
{
    open();
    takeControl();
    ComputerKeyboardBar* bar = view->keyboardBar();
    ComputerStreamModel& stream = view->model().viewers().existing(1)->stream();
    URLRequest drop;
    drop.url = url("/api/homesim/computer/drop");
    drop.method = "POST";
    // With 0 the demo closes the stream without waiting for another frame.
    drop.body = QByteArray(R"({"slot": 1, "afterFrames": 0})");
    drop.setHeader("Content-Type", "application/json");
    test::runTask(session.data(drop));
    // The paste must meet a stream that is already down. The manual clock stands still, so no
    // timed reconnect can bring it back before the press.
    ASSERT_TRUE(test::waitUntil([&] { return stream.isConnecting(); }));
    clipboard.contents = QStringLiteral("hunter2-secret");
    QTest::mouseClick(bar->findChild<QWidget*>("computer-key-paste"), Qt::LeftButton);
    auto* error = bar->findChild<QLabel*>("computer-keyboard-error");
    // The send fails later and not during the click, so the label is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return error->isVisible(); }));
    EXPECT_FALSE(error->text().isEmpty());
    // Pasted text can be private, so no part of it may turn up in the message.
    EXPECT_FALSE(error->text().contains("hunter2")) << "the socket's error only";
    EXPECT_EQ(bar->inlineError(), error->text());
    QTest::mouseClick(bar->findChild<QWidget*>("computer-goto-website"), Qt::LeftButton);
    EXPECT_FALSE(error->isVisible()) << "Website clears the line";
}

TEST_F(ComputerScreenViews, ReconnectCardAfterADropRetryOpensOnceAndAFrameHidesIt)
{
    open();
    ComputerStreamModel& stream = view->model().viewers().existing(1)->stream();
    ComputerStreamReconnectCard* card = view->reconnectCard();
    EXPECT_FALSE(card->isVisible());
    // The sockets are counted from here, so the test does not depend on how many it took to open
    // the screen.
    const int opened = stream.socket().socketsOpened();
    // The demo closes the stream after one more frame.
    const QByteArray body = R"({"slot": 1, "afterFrames": 1})";
    URLRequest drop;
    drop.url = url("/api/homesim/computer/drop");
    drop.method = "POST";
    drop.body = body;
    drop.setHeader("Content-Type", "application/json");
    test::runTask(session.data(drop));
    ASSERT_TRUE(test::waitUntil([&] { return card->isVisible(); }));
    EXPECT_EQ(card->statusLabel()->text(), QStringLiteral("Reconnecting\u2026"));
    // Nobody advances the clock in this test, so a timed retry cannot fire, and the next socket
    // can only come from the button.
    EXPECT_EQ(stream.socket().socketsOpened(), opened) << "the reconnect waits on the clock";

    QTest::mouseClick(card->retryButton(), Qt::LeftButton);
    EXPECT_EQ(stream.socket().socketsOpened(), opened + 1);
    // Read after the press, so the wait below needs a frame from the new connection. A socket that
    // opens is not enough to hide the card.
    const int frames = stream.counters().decoded;
    ASSERT_TRUE(test::waitUntil([&] { return stream.counters().decoded > frames; }));
    ASSERT_TRUE(test::waitUntil([&] { return !card->isVisible(); }));
    // Checked again at the end, because a reconnect still pending from the drop would have opened
    // a second socket by now.
    EXPECT_EQ(stream.socket().socketsOpened(), opened + 1) << "Retry opened one socket";
}

TEST_F(ComputerScreenViews, PinchCtrlWheelAndAltWheelWhileInControl)
{
    open();
    takeControl();
    ComputerZoomMacView* stage = view->activeStage();
    ComputerSlotViewer* viewer = view->model().viewers().existing(1);
    // Sends the gesture straight to the viewport, as QTest has no call for a touchpad pinch. The
    // value is the change and not the new scale: 0.1 takes 1 to 1.1.
    const auto pinch = [&](double value) {
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(40, 30), QPointF(40, 30),
                                  stage->viewport()->mapToGlobal(QPointF(40, 30)), value, QPointF());
        QApplication::sendEvent(stage->viewport(), &event);
    };
    // Fills in only the angle and leaves the pixel distance empty, as a plain mouse wheel does.
    const auto wheel = [&](QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(50, 50), stage->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(stage->viewport(), &event);
    };
    // At scale 1 Alt with the wheel goes to the page.
    wheel(QPoint(0, -40), Qt::AltModifier);
    ASSERT_TRUE(test::waitUntil([&] { return inputs("scroll").size() == 1; }));
    // The sign is turned round: Qt reports a turn towards the user as negative, while the page's
    // deltaY grows downwards.
    EXPECT_EQ(inputs("scroll").first().value("deltaY").toInt(), 40);

    pinch(0.1);
    EXPECT_DOUBLE_EQ(viewer->zoom().scale, 1.1);
    EXPECT_EQ(view->zoomControl()->percentLabel()->text(), "110%");
    // Set just under the limit, so that a pinch of 0.5 would go past 4 and has to stop there.
    viewer->setZoom(ComputerZoomState{3.9, 0, 0});
    pinch(0.5);
    EXPECT_DOUBLE_EQ(viewer->zoom().scale, 4);
    // Zoomed, Alt with the wheel pans the picture and sends nothing.
    const ComputerZoomState zoomed = viewer->zoom();
    wheel(QPoint(0, -40), Qt::AltModifier);
    // The same turn as before, now spent on the picture: -40 on the wheel moves the offset by +40.
    EXPECT_DOUBLE_EQ(viewer->zoom().offsetY, zoomed.offsetY + 40);
    wheel(QPoint(0, 120), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(viewer->zoom().scale, 4) << "Ctrl with the wheel stops at 4";
    // Gives a scroll sent by mistake the time to arrive. The single entry in the list is the one
    // made at scale 1.
    QTest::qWait(100);
    EXPECT_EQ(inputs("scroll").size(), 1);
}

// The view registers with the link store while it is shown. An open view therefore takes a request
// at once, and nothing stays pending for a later one.
TEST_F(ComputerScreenViews, ALinkWhileTheScreenIsOpenSwitchesItsSlot)
{
    open();
    EXPECT_EQ(deepLink.openViews(), 1);
    deepLink.request(2, clock.now());
    EXPECT_EQ(view->model().activeSlot(), 2);
    EXPECT_FALSE(deepLink.pendingSlot());
    // The active slot changes at once, but the screen for slot 2 appears only later, so it is
    // waited for.
    ASSERT_TRUE(test::waitUntil([&] { return view->activeScreen() && view->activeScreen()->objectName() == "computer-screen-2"; }));
    EXPECT_FALSE(view->screens().value(1)->isVisible()) << "slot 1 keeps its screen, hidden";
    EXPECT_TRUE(view->controlPill()->isVisible());
    EXPECT_FALSE(view->shield()->isVisible()) << "nobody drives slot 2";
    // Hiding has to give back the registration and stop the polling, or links would go to a view
    // that nobody sees.
    view->hide();
    EXPECT_EQ(deepLink.openViews(), 0);
    EXPECT_FALSE(view->model().isPolling());
}

TEST_F(ComputerScreenViews, ScreensAtFullWidthAndZoomedIn)
{
    open();
    // The demo's agent drives slot 1 at first.
    ASSERT_TRUE(view->watchingChip()->isVisible());
    screen(view.get(), QStringLiteral("computer-screen-watching"));
    takeControl();
    ComputerSlotViewer* viewer = view->model().viewers().existing(1);
    EXPECT_EQ(view->activeScreen()->objectName(), "computer-screen-1");
    // The screen keeps a ratio of 16 to 10. The tolerance covers sizes rounded to whole pixels.
    EXPECT_NEAR(double(view->activeScreen()->width()) / view->activeScreen()->height(), 1.6, 0.01);
    // The message comes after control is taken. The picture below should include it, and its
    // dismiss button is pressed later in the test.
    ASSERT_TRUE(test::waitUntil([&] { return view->model().message().has_value(); }));
    screen(view.get(), QStringLiteral("computer-screen-100"));
    QTest::mouseClick(view->zoomControl()->zoomInButton(), Qt::LeftButton);
    QTest::mouseClick(view->zoomControl()->zoomInButton(), Qt::LeftButton);
    QTest::mouseClick(view->zoomControl()->zoomInButton(), Qt::LeftButton);
    QTest::mouseClick(view->zoomControl()->zoomInButton(), Qt::LeftButton);
    // Four presses of a quarter each: 1 + 4 x 0.25 = 2.
    EXPECT_DOUBLE_EQ(viewer->zoom().scale, 2);
    EXPECT_EQ(view->zoomControl()->percentLabel()->text(), "200%");
    QTest::mouseClick(view->findChild<QWidget*>("computer-message-dismiss"), Qt::LeftButton);
    EXPECT_FALSE(view->messageBar()->isVisible());
    screen(view.get(), QStringLiteral("computer-screen-200"));
    QTest::mouseClick(view->zoomControl()->fitButton(), Qt::LeftButton);
    EXPECT_TRUE(viewer->zoom().isFit());
}

} // namespace
} // namespace tolvane
