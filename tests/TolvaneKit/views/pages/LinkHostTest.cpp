// The window's link host in a program without web views: a web link opens
// outside the app, and asking for the views looks for the module once.
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/pages/LinkHost.h"
#include "TolvaneKit/views/pages/WebViews.h"

#include "support/FakePlatform.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>

using namespace tolvane;

TEST(LinkHostWithoutWebViews, AWebLinkOpensOutsideAndNothingLoads)
{
    // An empty folder: no module to load.
    QTemporaryDir folder;
    WebViews::setModuleFolder(folder.path());
    test::FakeURLOpener opener;
    QWidget window;
    TolvaneLinkRouter router(&opener);
    LinkHost::Parts parts;
    parts.router = &router;
    parts.window = &window;
    parts.opener = &opener;
    LinkHost host(std::move(parts));

    const QUrl address(QStringLiteral("https://example.com/notes"));
    EXPECT_TRUE(router.open(address));
    EXPECT_EQ(opener.opened, QList<QUrl>{address});
    EXPECT_FALSE(router.browser());
    EXPECT_FALSE(host.webSheetWindow());
    EXPECT_EQ(WebViews::sheetMaker(), nullptr);
    EXPECT_FALSE(WebViews::moduleLoaded());

    // A second web link goes the same way, and a refused one still leaves nothing open.
    EXPECT_TRUE(router.open(QUrl(QStringLiteral("http://example.org/"))));
    EXPECT_EQ(opener.opened.size(), 2);
    EXPECT_FALSE(router.open(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_EQ(opener.opened.size(), 2);
    EXPECT_FALSE(host.webSheetWindow());
}
