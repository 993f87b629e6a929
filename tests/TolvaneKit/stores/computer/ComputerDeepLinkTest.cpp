// Computer links: which links are app links, the slot a link asks for, and
// the add-a-computer link.
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

using namespace tolvane;

// There are three outcomes: no value when the link is not an app link or names no slot, slot 1
// when it names one that cannot be used, and otherwise the slot itself.
TEST(ComputerDeepLink, SlotFromALink)
{
    // Taken from the contract, so the cases follow the app's host if it changes.
    const QString app = QStringLiteral("https://") + EndpointContract::newAppHost();
    struct Case {
        QString text;
        std::optional<int> slot;
    };
    // Some pairs differ by little. "%20%093%09" is space, tab, 3, tab and trims to 3, while a
    // trailing newline (%0A) is not trimmed and gives 1. "openComputer=" has an empty value and
    // gives 1, while "openComputer" without the equals sign counts as absent. Of two items the
    // first decides, even when it is the bare one and the second holds a 3.
    const QList<Case> cases{
        {"tolvane://computer?openComputer=2", 2},
        {"TOLVANE://computer?openComputer=3", 3},
        {app + "/home?openComputer=%20%093%09", 3},
        {app.toUpper() + "/home?openComputer=2", 2},
        {"https://get.tolvane.com/?x=1&openComputer=1", 1},
        {app + "/home?openComputer=7", 1},
        {app + "/home?openComputer=two", 1},
        {app + "/home?openComputer=", 1},
        {app + "/home?openComputer", std::nullopt},
        {app + "/home", std::nullopt},
        {"https://me@" + EndpointContract::newAppHost() + "/?openComputer=2", std::nullopt},
        {"http://" + EndpointContract::newAppHost() + "/?openComputer=2", std::nullopt},
        {"https://example.com/?openComputer=2", std::nullopt},
        {"https://evil." + EndpointContract::newAppHost() + "/?openComputer=2", std::nullopt},
        {"openComputer=2", std::nullopt},
        {"tolvane://computer?openComputer=+3", 3},
        {"tolvane://computer?openComputer=%2B3", 3},
        {"tolvane://computer?openComputer=02", 2},
        {"tolvane://computer?openComputer=-1", 1},
        {"tolvane://computer?openComputer=%202%20", 2},
        {"tolvane://computer?openComputer=2%0A", 1},
        {"tolvane://computer?openComputer=2&openComputer=3", 2},
        {"tolvane://computer?openComputer&openComputer=3", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ComputerDeepLink::slot(QUrl(c.text)), c.slot) << qPrintable(c.text);
}

// Scheme and host match in any letter case, and the path and query are ignored.
TEST(ComputerDeepLink, AddComputerLinkAndRequest)
{
    EXPECT_TRUE(AddComputerDeepLink::matches(QUrl(QStringLiteral("tolvane://add-computer"))));
    EXPECT_TRUE(AddComputerDeepLink::matches(QUrl(QStringLiteral("Tolvane://ADD-Computer/now?x=1"))));
    EXPECT_FALSE(AddComputerDeepLink::matches(QUrl(QStringLiteral("https://add-computer/"))));
    // Without the two slashes "add-computer" is the URL's path, not its host, so it does not
    // match.
    EXPECT_FALSE(AddComputerDeepLink::matches(QUrl(QStringLiteral("tolvane:add-computer"))));
    EXPECT_FALSE(AddComputerDeepLink::matches(QUrl(QStringLiteral("tolvane://computer"))));
    EXPECT_FALSE(AddComputerDeepLink::matches(QUrl()));

    ComputerDeepLink link;
    QSignalSpy requested(&link, &ComputerDeepLink::requested);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1000);
    // Slot 9 is out of range and is stored as 1.
    link.request(9, at);
    EXPECT_EQ(link.pendingSlot(), 1);
    EXPECT_EQ(link.requestedAt(), at);
    link.request(3, at);
    ASSERT_EQ(requested.size(), 2);
    // Reads the first argument of the second signal.
    EXPECT_EQ(requested.at(1).at(0).toInt(), 3);
}

// A payload may hold a number or a string. Strings follow the link rule: spaces and a plus sign
// are accepted, a newline is not, and a missing key gives no value.
TEST(ComputerDeepLink, PushPayloadsReadTheSameSlotRule)
{
    EXPECT_EQ(ComputerDeepLink::slot(QVariantMap{{"openComputer", 3}}), 3);
    EXPECT_EQ(ComputerDeepLink::slot(QVariantMap{{"openComputer", " +2 "}}), 2);
    EXPECT_EQ(ComputerDeepLink::slot(QVariantMap{{"openComputer", "2\n"}}), 1);
    EXPECT_EQ(ComputerDeepLink::slot(QVariantMap{{"openComputer", "seven"}}), 1);
    EXPECT_EQ(ComputerDeepLink::slot(QVariantMap{{"other", 2}}), std::nullopt);
}

// The current time is passed in, so the window is tested without waiting.
TEST(ComputerDeepLink, ARequestWaitsSixtySeconds)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(10'000, Qt::UTC);
    ComputerDeepLink link;
    EXPECT_EQ(link.take(at), std::nullopt);
    QSignalSpy changes(&link, &ComputerDeepLink::pendingSlotChanged);

    link.request(2, at);
    EXPECT_EQ(link.take(at.addSecs(60)), 2) << "60 seconds exactly still counts";
    // Taking a request clears it, so it is acted on once.
    EXPECT_EQ(link.pendingSlot(), std::nullopt);
    link.request(2, at);
    EXPECT_EQ(link.take(at.addSecs(61)), std::nullopt) << "a request 61 s old is dropped";
    EXPECT_EQ(link.pendingSlot(), std::nullopt) << "and cleared all the same";
    link.request(3, at.addSecs(5));
    // The age here is -5 s; only an age above 60 s drops a request.
    EXPECT_EQ(link.take(at), 3) << "a request time after now counts";

    // A repeated request restarts the window without a change notice.
    link.request(2, at);
    const qsizetype told = changes.size();
    link.request(2, at.addSecs(50));
    EXPECT_EQ(changes.size(), told);
    // At 80 s the second request is 30 s old and still counts; measured from the first it would
    // have been dropped.
    EXPECT_EQ(link.take(at.addSecs(80)), 2);
    // 0 and 4 lie just outside the range 1 to 3, and both become 1.
    link.request(0, at);
    EXPECT_EQ(link.pendingSlot(), 1);
    link.request(4, at);
    EXPECT_EQ(link.pendingSlot(), 1);

    EXPECT_TRUE(link.handle(QUrl("tolvane://computer?openComputer=3"), at));
    EXPECT_EQ(link.pendingSlot(), 3);
    EXPECT_FALSE(link.handle(QUrl("https://example.com/?openComputer=2"), at));
    // A link that is not handled leaves the earlier request pending.
    EXPECT_EQ(link.pendingSlot(), 3);

    link.viewOpened();
    link.viewOpened();
    link.viewClosed();
    // Views are counted, not flagged: two opened and one closed leaves one.
    EXPECT_EQ(link.openViews(), 1);
}
