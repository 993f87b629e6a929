// The shared links pane and the share link sheet on their own, over the demo
// share store: what the first load shows, a failed load, the confirming
// state outliving a refresh without active links, and a sheet whose first
// list fails.
#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/sharing/SharedLinksStore.h"
#include "TolvaneKit/views/sharing/ShareLinkSheet.h"
#include "TolvaneKit/views/sharing/SharedLinksView.h"
#include "homesim/HomeServer.h"
#include "homesim/demo/ShareLinksDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// The tests drive real views and stores against the local server, and read the result back by
// object name. Both lookup helpers report what is on screen: a widget that exists but is hidden
// counts as absent, so the view has to be shown before they find anything.
class SharedLinksViewTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // The second argument may wrap each demo handler; this one hands it back unchanged.
        homesim::installShareLinksDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Runs pending events first, so that widgets changed by the last store update have settled,
    // then returns the first visible match. Several widgets may share a name, as rows do, and
    // hidden ones are skipped. The result is null when none is visible.
    template <class W = QWidget> static W* shownIn(QWidget* root, const char* name)
    {
        QApplication::processEvents();
        for (W* w : root->findChildren<W*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Gives an empty string when no label of that name is visible, so comparing with a non-empty
    // text also proves that the label is showing.
    static QString textIn(QWidget* root, const char* name)
    {
        auto* label = shownIn<QLabel>(root, name);
        return label ? label->text() : QString();
    }
};

TEST_F(SharedLinksViewTest, FirstLoadFailureAndTheConfirmingStateThroughARefresh)
{
    // Keeps the reply function of the held request, which leaves the load in flight until the test
    // calls it. It is captured by reference and declared before the view, so it outlives the view
    // that sends the request.
    homesim::HomeServer::Responder first;
    server().route("GET", "/api/home/sessions/share", {});
    server().heldRoute("GET", "/api/home/sessions/share",
                       [&first](const homesim::SimRequest&, homesim::HomeServer::Responder respond) { first = respond; });
    SharedLinksView view(new SharedLinksStore(client(), nullptr), QUrl("https://app.example.org"));
    view.resize(480, 640);
    view.show();
    // The responder turns true once the request has reached the server; from here to the call of
    // first() the view must be in its loading state.
    ASSERT_TRUE(test::waitUntil([&] { return bool(first); }));
    EXPECT_EQ(textIn(&view, "shared-links-loading-text"), "Loading shared links…");
    auto* refresh = shownIn<QAbstractButton>(&view, "shared-links-refresh");
    ASSERT_TRUE(refresh);
    EXPECT_FALSE(refresh->isEnabled()) << "Refresh waits for the load";
    EXPECT_FALSE(shownIn(&view, "shared-links-empty"));
    // Answering the held request with a 500 ends the load, and the message of the error becomes
    // the text of the error line.
    first(SimResponse::error(500, "store down"));
    ASSERT_TRUE(test::waitUntil([&] { return !view.store()->loading(); }));
    EXPECT_EQ(textIn(&view, "shared-links-error"), "store down");
    EXPECT_FALSE(shownIn(&view, "shared-links-loading")) << "the error line replaces the indicator";
    EXPECT_FALSE(shownIn(&view, "shared-links-empty"));
    EXPECT_TRUE(refresh->isEnabled());

    // One active link: confirm, then a refresh returns none; the button goes, the warning stays.
    server().heldRoute("GET", "/api/home/sessions/share", {});
    server().script("GET", "/api/home/sessions/share",
                    SimResponse::json(QJsonObject{{"shares", QJsonArray{QJsonObject{{"token", "a"}, {"status", "active"}}}}}));
    view.store()->load();
    // Waits for the link as well as for the end of loading, since loading() alone could be false
    // before the new load has begun.
    ASSERT_TRUE(test::waitUntil([&] { return view.store()->hasActiveLink() && !view.store()->loading(); }));
    ASSERT_TRUE(shownIn<QAbstractButton>(&view, "shared-links-revoke-all"));
    // The first press asks for confirmation: the view enters the confirming state and shows a
    // second button.
    view.pressRevokeAll();
    EXPECT_TRUE(view.confirmingAll());
    EXPECT_TRUE(shownIn(&view, "shared-links-confirm-revoke-all"));
    // The same link comes back with a capital A. The status is compared exactly, so the row is
    // still listed and labelled, but it is not an active link and offers no revoke button.
    server().script("GET", "/api/home/sessions/share",
                    SimResponse::json(QJsonObject{{"shares", QJsonArray{QJsonObject{{"token", "a"}, {"status", "Active"}}}}}));
    view.store()->load();
    // hasActiveLink() was true a moment ago, so this wait cannot end before the second answer has
    // been applied.
    ASSERT_TRUE(test::waitUntil([&] { return !view.store()->loading() && !view.store()->hasActiveLink(); }));
    EXPECT_FALSE(shownIn(&view, "shared-links-confirm-revoke-all"));
    EXPECT_FALSE(shownIn(&view, "shared-link-revoke")) << "\"Active\" is not exactly active";
    EXPECT_EQ(textIn(&view, "shared-links-warning"), "This removes every active public link.");
    EXPECT_EQ(textIn(&view, "shared-link-state"), "Active · never expires");
}

TEST_F(SharedLinksViewTest, AnEmptyAccountAndASheetWhoseFirstListFails)
{
    // An object without a "shares" key is read as an empty list, not as a failed load.
    server().script("GET", "/api/home/sessions/share", SimResponse::json(QJsonObject{}));
    SharedLinksView view(new SharedLinksStore(client(), nullptr), QUrl("https://app.example.org"));
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return !textIn(&view, "shared-links-empty").isEmpty(); }));
    EXPECT_EQ(textIn(&view, "shared-links-empty"), "No share links yet.");
    EXPECT_FALSE(shownIn(&view, "shared-links-revoke-all"));

    // The sheet reaches its data through these three callbacks, so a failure can be raised in the
    // test without involving the server.
    ShareLinkSheet::Service failing;
    failing.list = []() -> QCoro::Task<QList<ShareLink>> {
        throw SessionTagError(QStringLiteral("Tolvane is not answering. Your last view is kept."), QStringLiteral("server_unavailable"), 0);
        // Not reached, but needed: co_return makes the lambda a coroutine, so the exception is
        // kept in the task and rethrown where the sheet awaits it. Without it the throw would
        // leave the call itself.
        co_return {};
    };
    failing.create = [](ShareLinkExpiry) -> QCoro::Task<QString> { co_return QString(); };
    failing.revoke = [](QString) -> QCoro::Task<void> { co_return; };
    ShareLinkSheet sheet("A session", failing, QUrl("https://app.example.org"), nullptr);
    // Checked before the event loop runs: the first list has not finished, and the expiry choice
    // already stands at a week.
    EXPECT_FALSE(sheet.loaded());
    EXPECT_EQ(sheet.expiry(), ShareLinkExpiry::week);
    sheet.show();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.loaded(); }));
    // The message of the thrown error is shown word for word, next to the text for an empty list.
    EXPECT_EQ(textIn(&sheet, "share-link-status"), "Tolvane is not answering. Your last view is kept.");
    EXPECT_EQ(textIn(&sheet, "share-link-empty"), "No share links yet.") << "a failed first list still counts as loaded";
}

} // namespace
