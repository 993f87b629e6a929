// The window's link router: the order of its rules, what each link asks the
// window to present, that an equal write signals nothing, and how message
// text hands its links to it.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneKit/views/chat/RoutedLinkTextDelegate.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

using namespace tolvane;

namespace {

// The path after /p/ is a 22-letter page id, which the tests expect back as pageId. The router
// takes this exact form as a page. The same address with a query added, or passed as text with a
// capital scheme, counts as an ordinary web address instead.
const QString kRoutedPage = QStringLiteral("https://pages.tolvane.app/p/ABCDEFGHIJKLMNOPQRSTUV/");

// Members are built from top to bottom, and the order matters: the router takes a pointer to the
// opener, and the spies need a finished router and computer link to connect to. signalCount() adds
// up the router's three presentation signals and leaves slotRequests out, so a test can show that
// a computer link asks for a slot without changing what the window presents.
struct RouterRig {
    test::FakeURLOpener opener;
    ManualClock clock;
    ComputerDeepLink computer;
    TolvaneLinkRouter router{&opener};
    QSignalSpy pages{&router, &TolvaneLinkRouter::pageChanged};
    QSignalSpy browsers{&router, &TolvaneLinkRouter::browserChanged};
    QSignalSpy sheets{&router, &TolvaneLinkRouter::addComputerPresentedChanged};
    QSignalSpy slotRequests{&computer, &ComputerDeepLink::requested};
    // The clock goes in with the computer link, so the time stamped on a slot request can be
    // compared exactly with clock.now().
    RouterRig() { router.setComputerLink(&computer, &clock); }
    int signalCount() const { return int(pages.size() + browsers.size() + sheets.size()); }
};

} // namespace

TEST(TolvaneLinkRouter, OpensInRuleOrder)
{
    const QString app = QStringLiteral("https://") + EndpointContract::newAppHost();
    struct Case {
        QString link;
        bool handled;
        std::optional<QString> page;
        std::optional<QString> browser;
        bool addComputer;
        std::optional<int> slot;
    };
    // Each row gives the one outcome a link may have, and empty optionals mean that nothing of
    // that kind happened. The first link shows that scheme and host match in either case.
    // openComputer=2 asks for slot 2, while openComputer=9 still counts as a computer link but
    // asks for slot 1.
    const QList<Case> cases{
        {"TOLVANE://Add-Computer", true, {}, {}, true, {}},
        {app + "/home?openComputer=2", true, {}, {}, false, 2},
        {"tolvane://computer?openComputer=9", true, {}, {}, false, 1},
        {kRoutedPage, true, "ABCDEFGHIJKLMNOPQRSTUV", {}, false, {}},
        {kRoutedPage + "?t=1", true, {}, kRoutedPage + "?t=1", false, {}},
        {app + "/home", true, {}, app + "/home", false, {}},
        {"mailto:a@example.com", false, {}, {}, false, {}},
        {"file:///etc/passwd", false, {}, {}, false, {}},
        {"tolvane://session/x", false, {}, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.link));
        // A fresh rig for each link keeps a page or sheet left by one case from satisfying the
        // next.
        RouterRig rig;
        EXPECT_EQ(rig.router.open(QUrl(c.link)), c.handled);
        EXPECT_EQ(rig.router.page() ? std::optional<QString>(rig.router.page()->pageId) : std::nullopt, c.page);
        EXPECT_EQ(rig.router.browser() ? std::optional<QString>(rig.router.browser()->url.toString()) : std::nullopt,
                  c.browser);
        EXPECT_EQ(rig.router.addComputerPresented(), c.addComputer);
        // The slot is the first argument of the last requested signal. No signal becomes nullopt,
        // so "no slot asked for" and "the wrong slot" both show up in one comparison.
        EXPECT_EQ(rig.slotRequests.isEmpty() ? std::nullopt : std::optional<int>(rig.slotRequests.last().at(0).toInt()), c.slot);
        EXPECT_TRUE(rig.opener.opened.isEmpty()) << "open never hands a link outside";
        if (rig.router.page()) {
            EXPECT_EQ(rig.router.page()->title, "Tolvane page");
        }
    }
}

TEST(TolvaneLinkRouter, ViewerAndSheetReplaceEachOtherAndEqualWritesAreSilent)
{
    RouterRig rig;
    const QUrl web(QStringLiteral("https://example.com/a"));
    ASSERT_TRUE(rig.router.open(web));
    EXPECT_EQ(rig.browsers.size(), 1);
    EXPECT_TRUE(rig.router.open(web));
    EXPECT_EQ(rig.signalCount(), 1) << "the same address twice signals nothing";

    ASSERT_TRUE(rig.router.open(QUrl(kRoutedPage)));
    EXPECT_FALSE(rig.router.browser()) << "a page closes the web sheet";
    ASSERT_TRUE(rig.router.page());
    ASSERT_TRUE(rig.router.open(QUrl(QStringLiteral("tolvane://add-computer"))));
    EXPECT_TRUE(rig.router.page()) << "the add-computer link leaves the viewer alone";
    ASSERT_TRUE(rig.router.open(web));
    EXPECT_FALSE(rig.router.page()) << "a web address closes the viewer";
    // Three changes of the browser: set by the first web address, cleared by the page, set again
    // by the last web address. The repeated address added none.
    EXPECT_EQ(rig.browsers.size(), 3);

    // Computer links ask for their slot and change nothing else.
    const int before = rig.signalCount();
    ASSERT_TRUE(rig.router.open(QUrl("https://" + EndpointContract::newAppHost() + "/?openComputer=3")));
    EXPECT_EQ(rig.signalCount(), before);
    EXPECT_EQ(rig.computer.pendingSlot(), 3);
    EXPECT_EQ(rig.computer.requestedAt(), rig.clock.now());

    // handles() is narrower than open(): the add-computer link was opened above, yet it is not
    // claimed here. The text delegate's cases below draw the same line.
    EXPECT_TRUE(rig.router.handles(web));
    EXPECT_TRUE(rig.router.handles(QUrl(kRoutedPage)));
    EXPECT_TRUE(rig.router.handles(QUrl(QStringLiteral("tolvane://x?openComputer=1"))));
    EXPECT_FALSE(rig.router.handles(QUrl(QStringLiteral("tolvane://add-computer"))));
    EXPECT_FALSE(rig.router.handles(QUrl(QStringLiteral("mailto:a@example.com"))));
}

TEST(RoutedLinkTextDelegate, RoutesOnlyWhatTheRouterTakesFromText)
{
    struct Case {
        QVariant link;
        bool routed;
        bool reachesRouter;
    };
    // A link may arrive as a QUrl or as a string, and both forms of the routed page must behave
    // alike. Addresses that carry a user name and password, text that is no address and values of
    // another type return false and leave the router untouched.
    const QList<Case> cases{
        {QUrl(kRoutedPage), true, true},
        {kRoutedPage, true, true},
        {QStringLiteral("https://example.com/x"), true, true},
        {QUrl("https://" + EndpointContract::newAppHost() + "/?openComputer=2"), true, true},
        {QUrl(QStringLiteral("mailto:a@example.com")), false, false},
        {QUrl(QStringLiteral("file:///etc/passwd")), false, false},
        {QUrl(QStringLiteral("https://me:pw@example.com/")), false, false},
        {QUrl(QStringLiteral("tolvane://add-computer")), false, false},
        {QStringLiteral("HTTPS://pages.tolvane.app/p/ABCDEFGHIJKLMNOPQRSTUV/"), true, true}, // web, not page
        {QStringLiteral("not a url at all %%"), false, false},
        {QVariant(42), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.link.toString()));
        RouterRig rig;
        RoutedLinkTextDelegate delegate(&rig.router);
        EXPECT_EQ(delegate.clickedOnLink(c.link), c.routed);
        EXPECT_EQ(rig.signalCount() + rig.slotRequests.size() > 0, c.reachesRouter);
        EXPECT_FALSE(RoutedLinkTextDelegate().clickedOnLink(c.link)) << "without a router the text view keeps the click";
    }
    // The loop only proves that the capital-scheme link was routed somewhere. This rig checks
    // where: to the browser, not to the page viewer.
    RouterRig upper;
    RoutedLinkTextDelegate(&upper.router).clickedOnLink(QStringLiteral("HTTPS://pages.tolvane.app/p/ABCDEFGHIJKLMNOPQRSTUV/"));
    EXPECT_FALSE(upper.router.page());
    EXPECT_TRUE(upper.router.browser());
}

TEST(RoutedLinkTextDelegate, ActivateHandsTheRestToTheSystemRules)
{
    // activate() goes further than clickedOnLink(): mailto reaches the system opener, and the
    // app's own link is reported through routed() without presenting the sheet here. The three
    // refused schemes each raise refused() once, and the opener's count stays at the one mailto.
    RouterRig rig;
    QSignalSpy routed(&rig.router, &TolvaneLinkRouter::routed);
    QSignalSpy refused(&rig.router, &TolvaneLinkRouter::refused);
    RoutedLinkTextDelegate delegate(&rig.router);
    EXPECT_TRUE(delegate.activate(QUrl(QStringLiteral("mailto:a@example.com"))));
    EXPECT_EQ(rig.opener.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:a@example.com"))});
    // The app's own link comes back in as a link from outside.
    EXPECT_TRUE(delegate.activate(QUrl(QStringLiteral("tolvane://add-computer"))));
    ASSERT_EQ(routed.size(), 1);
    EXPECT_FALSE(rig.router.addComputerPresented());
    for (const char* never : {"file:///etc/passwd", "tel:+123", "javascript:alert(1)"}) {
        EXPECT_FALSE(delegate.activate(QUrl(QString::fromLatin1(never)))) << never;
    }
    EXPECT_EQ(refused.size(), 3);
    EXPECT_EQ(rig.opener.opened.size(), 1);
    EXPECT_FALSE(RoutedLinkTextDelegate().activate(QUrl(QStringLiteral("https://example.com"))));
}
