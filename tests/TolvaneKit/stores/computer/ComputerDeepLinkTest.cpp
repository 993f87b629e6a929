// Computer links: which links are app links, the slot a link asks for, and
// the add-a-computer link.
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

using namespace tolvane;

TEST(ComputerDeepLink, SlotFromALink)
{
    const QString app = QStringLiteral("https://") + EndpointContract::newAppHost();
    struct Case {
        QString text;
        std::optional<int> slot;
    };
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
    };
    for (const Case& c : cases) EXPECT_EQ(ComputerDeepLink::slot(QUrl(c.text)), c.slot) << qPrintable(c.text);
}

TEST(ComputerDeepLink, AddComputerLinkAndRequest)
{
    EXPECT_TRUE(AddComputerDeepLink::matches(QUrl(QStringLiteral("tolvane://add-computer"))));
    EXPECT_TRUE(AddComputerDeepLink::matches(QUrl(QStringLiteral("Tolvane://ADD-Computer/now?x=1"))));
    EXPECT_FALSE(AddComputerDeepLink::matches(QUrl(QStringLiteral("https://add-computer/"))));
    EXPECT_FALSE(AddComputerDeepLink::matches(QUrl(QStringLiteral("tolvane:add-computer"))));
    EXPECT_FALSE(AddComputerDeepLink::matches(QUrl(QStringLiteral("tolvane://computer"))));
    EXPECT_FALSE(AddComputerDeepLink::matches(QUrl()));

    ComputerDeepLink link;
    QSignalSpy requested(&link, &ComputerDeepLink::requested);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1000);
    link.request(9, at);
    EXPECT_EQ(link.pendingSlot(), 1);
    EXPECT_EQ(link.requestedAt(), at);
    link.request(3, at);
    ASSERT_EQ(requested.size(), 2);
    EXPECT_EQ(requested.at(1).at(0).toInt(), 3);
}
