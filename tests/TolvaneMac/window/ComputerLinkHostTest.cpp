// The Computer link host on its own, over a fake window and the demo fleet,
// on the manual clock: a request made before the window shows opens the
// screen once it shows; one older than 60 s is dropped; a slot outside 1 to 3
// opens Computer 1; the later of two requests wins; a request while signed
// out waits, and signing in within 60 s opens it; signing out closes the
// screen; a request while a screen is open switches that screen's slot, and
// one after the screen was dismissed opens a new one.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneKit/views/computer/ComputerView.h"
#include "TolvaneKit/views/computer/ComputerViewModel.h"
#include "TolvaneMac/window/ComputerLinkHost.h"
#include "tests/TolvaneMac/window/WindowFeatureFixture.h"

#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

namespace tolvane {
namespace {

class ComputerLinkHostTest : public test::WindowFeatureTest {
protected:
    void TearDown() override
    {
        linkHost.reset();
        test::WindowFeatureTest::TearDown();
    }
    ComputerDeepLink& link() const { return context->computerLink(); }
    ComputerLinkHost& make()
    {
        linkHost = std::make_unique<ComputerLinkHost>(*app, *host, nullptr);
        return *linkHost;
    }
    bool showing() const { return linkHost->sheet() && linkHost->sheet()->isVisible(); }
    /// Lets the host's queued steps run, then says whether it shows a screen.
    bool settlesShowing()
    {
        QApplication::processEvents();
        QApplication::processEvents();
        return showing();
    }
    /// The screen's model shows `slot` once its first status has arrived.
    bool showsSlot(int slot) const
    {
        ComputerView* view = linkHost->view();
        return test::waitUntil([&] { return view && view->model().status() && view->model().activeSlot() == slot; });
    }

    std::unique_ptr<ComputerLinkHost> linkHost;
};

TEST_F(ComputerLinkHostTest, ARequestBeforeTheWindowShowsOpensOnceItShows)
{
    host->window->hide();
    link().request(2, clock.now());
    ComputerLinkHost& h = make();
    EXPECT_FALSE(settlesShowing()) << "no window on screen yet";
    EXPECT_EQ(link().pendingSlot(), 2) << "the request waits";
    host->window->show();
    ASSERT_TRUE(test::waitUntil([&] { return showing(); }));
    EXPECT_EQ(h.openedSlot(), 2);
    EXPECT_EQ(h.sheet()->parentWidget(), host->window.get());
    EXPECT_FALSE(link().pendingSlot());
    EXPECT_TRUE(showsSlot(2));
    EXPECT_EQ(link().openViews(), 1);
    EXPECT_EQ(h.presented(), 1);
}

TEST_F(ComputerLinkHostTest, OnlyFreshRequestsOpenAndTheLaterWinsAndOutOfRangeIsOne)
{
    ComputerLinkHost& h = make();
    link().request(2, clock.now().addSecs(-61));
    EXPECT_FALSE(settlesShowing()) << "61 s old";
    EXPECT_FALSE(link().pendingSlot()) << "dropped, not kept";
    EXPECT_EQ(h.presented(), 0);

    ASSERT_TRUE(link().handle(QUrl(QStringLiteral("tolvane://open?openComputer=7")), clock.now()));
    ASSERT_TRUE(settlesShowing());
    EXPECT_EQ(h.openedSlot(), 1);
    EXPECT_TRUE(showsSlot(1));
    h.sheet()->close();
    ASSERT_TRUE(test::waitUntil([&] { return !h.sheet() && link().openViews() == 0; }));
    EXPECT_FALSE(h.openedSlot());

    // Two requests before the host could react: the later one wins.
    {
        const QSignalBlocker quiet(&link());
        link().request(3, clock.now());
        link().request(2, clock.now());
    }
    linkHost.reset();
    ComputerLinkHost& again = make();
    ASSERT_TRUE(settlesShowing());
    EXPECT_EQ(again.openedSlot(), 2);
}

TEST_F(ComputerLinkHostTest, SignedOutRequestsWaitUntilSignInAndSignOutCloses)
{
    ComputerLinkHost& h = make();
    app->setStoredSignedOut(true);
    ASSERT_TRUE(app->signedOut());
    link().request(3, clock.now());
    EXPECT_FALSE(settlesShowing());
    EXPECT_EQ(link().pendingSlot(), 3);
    clock.advance(59'000);
    app->setStoredSignedOut(false);
    ASSERT_FALSE(app->signedOut());
    ASSERT_TRUE(settlesShowing()) << "signed in within 60 s";
    EXPECT_EQ(h.openedSlot(), 3);

    app->setStoredSignedOut(true);
    EXPECT_FALSE(showing()) << "signing out closes the screen";
    ASSERT_TRUE(test::waitUntil([&] { return link().openViews() == 0; }));

    // A request that waits past 60 s for the sign-in is dropped.
    link().request(2, clock.now());
    clock.advance(61'000);
    app->setStoredSignedOut(false);
    EXPECT_FALSE(settlesShowing());
    EXPECT_FALSE(link().pendingSlot());
    EXPECT_EQ(h.presented(), 1);
}

TEST_F(ComputerLinkHostTest, AnOpenScreenTakesTheNextRequestItself)
{
    ComputerLinkHost& h = make();
    link().request(1, clock.now());
    ASSERT_TRUE(settlesShowing());
    ASSERT_TRUE(showsSlot(1));
    SheetWindow* first = h.sheet();
    link().request(2, clock.now());
    EXPECT_TRUE(showsSlot(2)) << "the open screen switches";
    EXPECT_EQ(h.sheet(), first) << "no second screen";
    EXPECT_EQ(h.presented(), 1);
    EXPECT_EQ(link().openViews(), 1);

    // Any open Computer screen counts, not only the host's own.
    h.sheet()->close();
    ASSERT_TRUE(test::waitUntil([&] { return link().openViews() == 0; }));
    link().viewOpened();
    link().request(3, clock.now());
    EXPECT_FALSE(settlesShowing());
    link().viewClosed();
    EXPECT_EQ(h.presented(), 1);

    link().request(3, clock.now());
    ASSERT_TRUE(settlesShowing()) << "dismissed: a new request opens a new screen";
    EXPECT_EQ(h.openedSlot(), 3);
    EXPECT_EQ(h.presented(), 2);
}

} // namespace
} // namespace tolvane
