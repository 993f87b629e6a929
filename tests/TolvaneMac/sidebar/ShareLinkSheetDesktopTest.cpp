// "Share link…" of a demo row's action card through the main window against
// the demo fleet: the sheet lists the session's links, Create sends "7d" and
// shows "Link created." with the new card, Copy puts the address on the fake
// clipboard, a revoked link's Revoke is disabled and Revoke revokes. Writes
// share-link-sheet.png under TOLVANE_SCREENS_DIR.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/views/sharing/ShareLinkSheet.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarRowActions.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

// Opens the share sheet the way a user would, from a sidebar row's card, and checks each action on
// both sides: the labels and buttons on screen, and the request bodies the test server recorded.
// open() builds the context, the app and the window and waits for the demo rows; shareFromCard()
// then leads from a row key to the visible sheet. Create and Revoke answer later and reload the
// list, so the tests wait for the sheet to stop being busy before they read links, and they look
// up the buttons again because the cards are replaced.
class ShareLinkSheetDesktop : public test::AppShellTest {
protected:
    void TearDown() override
    {
        // The window was built on the fixture's app, so it has to go before the base class takes
        // the app down.
        window.reset();
        test::AppShellTest::TearDown();
    }
    FleetSidebar* open()
    {
        makeContext();
        storeDemoSession(true);
        makeApp();
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 900);
        window->show();
        // EXPECT rather than ASSERT here and below, because an ASSERT can only be used in a
        // function that returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        FleetSidebar* sidebar = window->fleetSidebar();
        // Waits for the finished list, not just its first rows, so that the row a test names by
        // key is there when its card is asked for.
        EXPECT_TRUE(test::waitUntil([sidebar] { return sidebar->store().searchRows().size() > 20 && !sidebar->store().searchLoading(); }));
        return sidebar;
    }
    /// The row's card, then its "Share link…" entry, as the owner picks it.
    ShareLinkSheet* shareFromCard(FleetSidebar* sidebar, const QString& key)
    {
        sidebar->rowActions().showCard(key);
        MacSessionActionCard* card = sidebar->rowActions().card();
        if (!card) return nullptr;
        const QList<SessionActionItem> items = card->shownItems();
        // Matched by the full title, including the single "…" character. A card without this entry
        // gives a null result, which the tests assert on.
        const auto share = std::find_if(items.begin(), items.end(), [](const SessionActionItem& i) { return i.title() == "Share link…"; });
        if (share == items.end()) return nullptr;
        card->choose(*share);
        // The card acts on a choice only after this delay, which runs on the fixture's clock;
        // without the advance the sheet would not open.
        clock.advance(MacSessionActionCard::chooseDelayMs);
        ShareLinkSheet* sheet = nullptr;
        test::waitUntil([&] {
            SheetWindow* w = sidebar->rowActions().sheet();
            // Looked up again on each poll. The cast gives null while there is no sheet window or
            // while its frame is of another type.
            sheet = w ? qobject_cast<ShareLinkSheet*>(w->frame()) : nullptr;
            return sheet && sheet->isVisible();
        });
        return sheet;
    }
    /// The shown controls named `name` (replaced cards go hidden before they are deleted).
    QList<QPushButton*> buttons(ShareLinkSheet* sheet, const char* name)
    {
        QList<QPushButton*> out;
        for (QPushButton* b : sheet->findChildren<QPushButton*>(name))
            if (b->isVisible()) out << b;
        return out;
    }
    // Returns the first visible label of that name, or an empty string if none is visible.
    // Comparing with "" therefore checks that a label is not on display.
    QString label(ShareLinkSheet* sheet, const char* name)
    {
        for (QLabel* l : sheet->findChildren<QLabel*>(name))
            if (l->isVisible()) return l->text();
        return QString();
    }
    QList<QByteArray> sharePosts()
    {
        QList<QByteArray> out;
        // Listing uses GET on the same route, so the method has to be checked. Create and Revoke
        // both post here, and last() is the body of the latest action.
        for (const auto& r : server().requestsTo("/api/home/sessions/share"))
            if (r.method == "POST") out << r.body;
        return out;
    }
    std::unique_ptr<MainWindow> window;
};

TEST_F(ShareLinkSheetDesktop, CreateCopyAndRevokeFromADemoRowsCard)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    // The row key holds machine, CLI and session ID, separated by bars. The same three values must
    // come back as separate fields in the create request below.
    ShareLinkSheet* sheet = shareFromCard(sidebar, "server|claude|5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->loaded(); }));
    ASSERT_EQ(sheet->links().size(), 1);
    EXPECT_EQ(label(sheet, "share-link-title"), "Fix the nightly backup job");
    EXPECT_TRUE(sheet->findChild<QWidget*>("share-link-sheet"));
    EXPECT_EQ(label(sheet, "share-link-empty"), "");
    ASSERT_EQ(buttons(sheet, "share-link-revoke").size(), 1);
    EXPECT_FALSE(buttons(sheet, "share-link-revoke").first()->isEnabled()) << "the demo's revoked link";
    EXPECT_EQ(label(sheet, "share-link-state"), "Revoked");

    fake.clipboard->setText("before");
    // value(0) gives null for an empty list, so a missing button fails here instead of tripping
    // first() on the next line.
    ASSERT_TRUE(buttons(sheet, "share-link-create").value(0));
    QTest::mouseClick(buttons(sheet, "share-link-create").first(), Qt::LeftButton);
    // Checked with no event processing in between: the button must be disabled within the click
    // itself, so that a second click cannot create a second link.
    EXPECT_FALSE(buttons(sheet, "share-link-create").first()->isEnabled()) << "busy while creating";
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->busy(); }));
    ASSERT_FALSE(sharePosts().isEmpty());
    // Compared as raw bytes, so the order of the fields matters as well as their values.
    EXPECT_EQ(sharePosts().last(), R"({"machine":"server","cli":"claude","id":"5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11",)"
                                   R"("title":"Fix the nightly backup job","expires":"7d"})");
    EXPECT_EQ(label(sheet, "share-link-status"), "Link created.");
    ASSERT_EQ(sheet->links().size(), 2) << "the new card after the reload";
    QList<QPushButton*> revokes = buttons(sheet, "share-link-revoke");
    // The newest link comes first, so first() is the link just created and last() the demo's
    // revoked one. The steps below rely on this order.
    ASSERT_EQ(revokes.size(), 2);
    EXPECT_TRUE(revokes.first()->isEnabled()) << "the new link is active";
    EXPECT_FALSE(revokes.last()->isEnabled());
    EXPECT_EQ(fake.clipboard->text(), "before") << "creating copies nothing";

    // A copy, because revoking reloads the list, and the token is needed afterwards to check the
    // request.
    const ShareLink created = sheet->links().first();
    QTest::mouseClick(buttons(sheet, "share-link-copy").first(), Qt::LeftButton);
    // The trailing slash is stripped from the origin, as "/s/" brings its own and the address
    // would otherwise contain two in a row.
    EXPECT_EQ(fake.clipboard->text(), EndpointContract::origins().newApp.toString(QUrl::StripTrailingSlash) + "/s/" + created.token);
    EXPECT_EQ(label(sheet, "share-link-status"), "Link copied.");
    // Unset gives an empty string, and the test then runs without writing a picture.
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        sheet->window()->grab().save(screens + "/share-link-sheet.png");
    }

    QTest::mouseClick(buttons(sheet, "share-link-revoke").first(), Qt::LeftButton);
    // The status still reads "Link copied." from the step before, so waiting for the new wording
    // proves that this action has finished.
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->busy() && label(sheet, "share-link-status") == "Link revoked."; }));
    // Unlike creating, revoking names the link by its token alone, with no machine, CLI or
    // session.
    EXPECT_EQ(sharePosts().last(), QStringLiteral(R"({"action":"revoke","token":"%1"})").arg(created.token).toUtf8());
    ASSERT_EQ(sheet->links().first().status, "revoked");
    revokes = buttons(sheet, "share-link-revoke");
    // The revoked link stays in the list, so there are still two cards.
    ASSERT_EQ(revokes.size(), 2);
    for (QPushButton* revoke : revokes) EXPECT_FALSE(revoke->isEnabled()) << "a revoked link cannot be revoked again";
    QTest::mouseClick(buttons(sheet, "share-link-copy").last(), Qt::LeftButton);
    EXPECT_EQ(fake.clipboard->text(), EndpointContract::origins().newApp.toString(QUrl::StripTrailingSlash) + "/s/demo-backup-19c0")
        << "a revoked link still copies";

    QTest::mouseClick(buttons(sheet, "share-link-close-button").first(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); }));
}

TEST_F(ShareLinkSheetDesktop, ASessionWithoutLinksAndAWronglyShapedAnswerKeepTheCards)
{
    FleetSidebar* sidebar = open();
    ASSERT_TRUE(sidebar);
    ShareLinkSheet* sheet = shareFromCard(sidebar, "server|claude|s-grafana");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->loaded(); }));
    EXPECT_EQ(label(sheet, "share-link-empty"), "No share links yet.");
    QTest::mouseClick(buttons(sheet, "share-link-create").first(), Qt::LeftButton);
    // The count goes from 0 to 1 only once the list has been read again after the create.
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->busy() && sheet->links().size() == 1; }));
    EXPECT_EQ(label(sheet, "share-link-empty"), "");

    // A list answer of the wrong shape: the error names the list route, the card stays.
    server().script("GET", "/api/home/sessions/share",
                    homesim::SimResponse::json(QJsonObject{{"shares", QJsonArray{QJsonObject{{"status", "active"}}}}}));
    sheet->refresh();
    // Waits for the beginning only; the full text is compared on the next line, where a difference
    // is printed instead of ending as a plain time-out.
    ASSERT_TRUE(test::waitUntil([&] { return label(sheet, "share-link-status").startsWith("Unexpected answer from "); }));
    EXPECT_EQ(label(sheet, "share-link-status"), "Unexpected answer from /api/home/sessions/share?machine=server&cli=claude&id=s-grafana.");
    // The failed read must leave the link from the earlier one in place, with its card.
    EXPECT_EQ(sheet->links().size(), 1);
    EXPECT_EQ(buttons(sheet, "share-link-copy").size(), 1);
}

} // namespace
