// A Computer slot's screen stream against the stand-in server's demo
// computers: frames become images (decoded off the main thread, newest only),
// bad frames are dropped and counted, and disconnecting keeps the last frame.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/computer/ComputerSlotViewers.h"
#include "TolvaneKit/views/computer/ComputerStreamCanvas.h"
#include "TolvaneKit/views/computer/ComputerStreamModel.h"
#include "homesim/frames/ComputerFrames.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWebSockets/QWebSocket>

namespace tolvane {
namespace {

// Builds one binary stream message: a 0x01 byte followed by a JPEG 80 pixels high. The width
// serves as the frame's mark, because JPEG compression alters pixel values but keeps the size, so
// a test can tell from the width alone which frame is shown.
QByteArray computerStreamJpeg(int width)
{
    QImage image(width, 80, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 60);
    return QByteArray(1, '\x01') + bytes;
}

class ComputerStreamModelTest : public test::HomesimTest {
protected:
    void TearDown() override
    {
        // The frame source is set through a free function and not through the fixture's server, so
        // it is cleared here to keep one test's source from reaching the next.
        homesim::setComputerFrameSource({});
        HomesimTest::TearDown();
    }
    void installDemo()
    {
        // Set before the demo is installed, so the rate is in place when it starts. The handler
        // wrapper on the next line returns its argument, leaving the demo's handlers as they are.
        qputenv("TOLVANE_HOMESIM_COMPUTER_FPS", "20");
        homesim::installComputerDemo(server(), [](homesim::DemoHandler h) { return h; });
        homesim::ComputerFrames::install();
    }
    std::shared_ptr<const AuthProvider> auth() const { return std::make_shared<test::CookieAuth>(); }
    // Streams get the address of this clock. They are locals of the test bodies, so the fixture's
    // member outlives them.
    ManualClock clock;
};

TEST_F(ComputerStreamModelTest, ADemoFrameBecomesTheImageAndStaysAfterDisconnect)
{
    installDemo();
    ComputerStreamModel stream(1, &clock);
    QSignalSpy images(&stream, &ComputerStreamModel::imageChanged);
    ComputerStreamCanvas canvas(&stream);
    canvas.resize(900, 400);
    // No frame has arrived yet, so the stage is worked out from the canvas alone: 400 high at
    // 1280:800 gives a width of 640, and (900 - 640) / 2 = 130 is left on each side.
    EXPECT_EQ(canvas.stageRect(), QRect(130, 0, 640, 400));
    stream.connectTo(baseUrl(), auth());
    EXPECT_TRUE(stream.isConnecting());
    EXPECT_TRUE(canvas.showsConnectingBadge());
    ASSERT_TRUE(test::waitUntil([&] { return !stream.currentImage().isNull(); }));
    EXPECT_FALSE(canvas.showsConnectingBadge());
    const QImage drawn = canvas.grab().toImage();
    // x = 10 falls in the 130-pixel strip left of the stage, while x = 450 in the next check is
    // inside it.
    EXPECT_NE(drawn.pixelColor(10, 200), QColor(Qt::black)) << "outside the stage nothing is drawn";
    EXPECT_GT(drawn.pixelColor(450, 300).lightness(), 150) << "the demo page's light background fills the stage";
    EXPECT_EQ(stream.currentImage().size(), QSize(1280, 800));
    EXPECT_FALSE(stream.isConnecting());
    EXPECT_FALSE(stream.errorText());
    EXPECT_EQ(stream.socket().pageTitle(), "Release status");

    // The click marker of the demo shows the input the slot received.
    stream.sendClick(640, 600);
    const QImage before = stream.currentImage();
    // Samples (640, 582), 18 pixels above the click, for a mostly red pixel. It has to poll,
    // because frames drawn before the click reached the server may still arrive.
    ASSERT_TRUE(test::waitUntil([&] {
        const QImage now = stream.currentImage();
        return now.pixelColor(640, 600 - 18).red() > 150 && now.pixelColor(640, 600 - 18).green() < 120;
    })) << "a later frame draws the marker where the click landed";

    stream.disconnectStream();
    const QImage last = stream.currentImage();
    // At the 20 frames a second asked for in installDemo, 300 ms leaves room for about six more
    // frames, so a stream that kept running would have time to replace the image.
    QTest::qWait(300);
    EXPECT_FALSE(stream.currentImage().isNull());
    EXPECT_EQ(stream.currentImage(), last) << "disconnect keeps the last frame";
    EXPECT_FALSE(stream.isConnecting());
    EXPECT_GE(images.size(), 2);
}

TEST_F(ComputerStreamModelTest, UndecodableFramesAreDroppedAndABurstShowsOnlyTheNewest)
{
    QList<QPointer<QWebSocket>> sockets;
    // Replaces the demo with a route that only hands over the socket, so the test decides exactly
    // which frames are sent and when.
    server().webSocketRoute("/api/home/computer/stream", [&](QWebSocket* socket, const homesim::SimRequest&) { sockets.append(socket); });
    ComputerStreamModel stream(2, &clock);
    stream.connectTo(baseUrl(), auth());
    ASSERT_TRUE(test::waitUntil([&] { return !sockets.isEmpty() && sockets.first()->state() == QAbstractSocket::ConnectedState; }));

    // The length is explicit: the 0x01 byte plus the 12 characters of the text make 13, which
    // leaves out the literal's closing zero byte.
    sockets.first()->sendBinaryMessage(QByteArray("\x01not an image", 13));
    ASSERT_TRUE(test::waitUntil([&] { return stream.counters().dropped == 1; }));
    EXPECT_TRUE(stream.currentImage().isNull());
    EXPECT_TRUE(stream.isConnecting()) << "a dropped frame changes nothing";

    // All frames are encoded before the first is sent, so encoding time does not space them out.
    // Widths run from 100 to 199, which makes 199 the newest.
    QList<QByteArray> burst;
    for (int i = 0; i < 100; ++i) burst.append(computerStreamJpeg(100 + i));
    for (const QByteArray& frame : burst) sockets.first()->sendBinaryMessage(frame);
    ASSERT_TRUE(test::waitUntil([&] { return stream.currentImage().width() == 199; }));
    // Gives an older frame that finishes decoding late the chance to overwrite the newest one,
    // which the next check would catch.
    QTest::qWait(100);
    EXPECT_EQ(stream.currentImage().width(), 199) << "only the newest frame stays shown";
    EXPECT_LE(stream.counters().mostQueued, 1) << "no more than one decode waits";
    // Each burst frame must end up either decoded or superseded; 3 decoded would mean 97
    // superseded. The undecodable frame sent earlier is counted under dropped and stays out of
    // this sum.
    EXPECT_EQ(stream.counters().decoded + stream.counters().superseded, 100);
    EXPECT_FALSE(stream.isConnecting());
}

TEST(ComputerSlotViewers, OneViewerPerSlotMadeOnce)
{
    ComputerSlotViewers viewers;
    QSignalSpy told(&viewers, &ComputerSlotViewers::viewersChanged);
    ComputerSlotViewer* two = viewers.viewer(2);
    EXPECT_EQ(viewers.viewer(2), two);
    EXPECT_EQ(told.size(), 1);
    viewers.viewer(3);
    viewers.viewer(1);
    // The slots were opened as 2, 3, 1, so the list is sorted by slot and not by opening order.
    EXPECT_EQ(viewers.openedSlots(), (QList<int>{1, 2, 3}));
    ComputerSlotViewers other;
    other.viewer(3);
    other.viewer(1);
    EXPECT_EQ(other.openedSlots(), (QList<int>{1, 3}));
    // Unlike viewer(), existing() only looks up: it returns null for an unopened slot, and the
    // list checked next shows that asking did not create one.
    EXPECT_EQ(other.existing(2), nullptr);
    EXPECT_EQ(other.openedSlots(), (QList<int>{1, 3}));
    EXPECT_FALSE(two->stream().isActive());
    EXPECT_TRUE(two->zoom().isFit());
    QSignalSpy zoomed(two, &ComputerSlotViewer::zoomChanged);
    // A default state equals the one the viewer starts with, so nothing is announced. Only the
    // changed state below raises the signal.
    two->setZoom(ComputerZoomState{});
    EXPECT_EQ(zoomed.size(), 0);
    two->setZoom(ComputerZoomState{2.0, 10, 0});
    EXPECT_EQ(zoomed.size(), 1);
}

} // namespace
} // namespace tolvane
