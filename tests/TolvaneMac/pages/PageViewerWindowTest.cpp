// The page viewer reached the way the owner reaches it, against the stand-in
// server and its pages host, with the web engine (the run under Xvfb; the
// offscreen run skips): the demo message's card opens the viewer; without
// the pages cookie one ticket opens it and leaves the cookie, so the next
// open commits without a ticket; a stalled page fetches one ticket and shows
// the time-out text 8 s later on the window's clock; a second 401 asks to
// sign in again; signing out shows the sign-in text, drops the warm page and
// empties the cookies; Settings → "Pages" lists and deletes pages.
#include "TolvaneKit/stores/pages/PagesIdentity.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/pages/LinkHost.h"
#include "TolvaneKit/views/pages/PageLinkCard.h"
#include "TolvaneKit/views/pages/PagesSettingsView.h"
#include "TolvaneKit/views/rail/RailAccountFooter.h"
#include "TolvaneKit/views/rail/RailPlacement.h"
#include "TolvaneKit/views/sidepanel/SessionRailView.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/models/pages/TolvanePagesHost.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/web/pages/PageViewer.h"
#include "TolvaneKit/web/pages/PageViewerModel.h"
#include "TolvaneKit/web/pages/PageWebPage.h"
#include "TolvaneKit/web/pages/PagesDataStore.h"
#include "TolvaneKit/web/pages/PagesWarmup.h"
#include "TolvaneKit/web/pages/VaultEntrySheet.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "homesim/HomeServer.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/PagesDemo.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtNetwork/QNetworkCookie>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEngineCookieStore>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Runs the application window with a real web view against two local servers, one for the API and
// one as the separate host of the pages. The tests click through the window to the viewer or the
// settings, then judge by request counts, by the model's marks and error text, and by the cookies
// the web profile reports. The manual clock drives the viewer's time limits, while loading takes
// real time and has to be waited for. The warm page, the cookies, the pages origin and the
// workspace registry are shared by the process, so set-up and tear-down both reset them.
const SessionConversationTarget kViewerChat{QStringLiteral("workstation"), QStringLiteral("claude"),
                                            QStringLiteral("s-onboarding")};
const QString kViewerPage = QString::fromLatin1(homesim::kDemoPageIds[0]);

class PagesWindowViewer : public test::AppShellTest {
protected:
    void SetUp() override
    {
        // Checked before the base set-up, so a run without a display builds nothing.
        if (qEnvironmentVariableIsEmpty("TOLVANE_WEB_DISPLAY")) GTEST_SKIP() << "needs a display for the web view (run under xvfb-run)";
        AppShellTest::SetUp();
        homesim::installPagesHost(pagesHost);
        ASSERT_TRUE(pagesHost.listen());
        // The address is read once the host listens and is given to both the demo data and the
        // application, so that the links of the one belong to the origin the other accepts.
        homesim::setPagesDemoOrigin(pagesHost.baseUrl());
        ASSERT_TRUE(TolvanePagesHost::setOrigin(pagesHost.baseUrl()));
        // A page or cookie left from an earlier test would let the viewer open without the ticket
        // that these tests count.
        PagesWarmup::discard();
        test::runTask(PagesDataStore::clear());
        QWebEngineCookieStore* store = PagesDataStore::profile()->cookieStore();
        // The cookie store of Qt WebEngine reports its content through signals, so the set mirrors
        // it from here on. It is connected after the clearing, and cookieScope as context ends the
        // connection with the fixture.
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, &cookieScope,
                         [this](const QNetworkCookie& cookie) { cookies.insert(cookie.name()); });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, &cookieScope,
                         [this](const QNetworkCookie& cookie) { cookies.remove(cookie.name()); });
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        // The factory is set before a conversation opens, so that the conversation stores run on
        // the manual clock too.
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skip in SetUp. Nothing was set up then, so
        // nothing may be taken down.
        if (qEnvironmentVariableIsEmpty("TOLVANE_WEB_DISPLAY")) return;
        // The window goes first, because its views use the conversation stores and the pages
        // profile that are reset below.
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        PagesWarmup::discard();
        test::runTask(PagesDataStore::clear());
        TolvanePagesHost::resetOrigin();
        // The demo's address is shared by the process as well and must not keep pointing at this
        // test's host, which ends with the fixture.
        homesim::setPagesDemoOrigin(QUrl(QStringLiteral("https://pages.tolvane.app")));
        AppShellTest::TearDown();
    }
    MacSessionConversationView* openChat()
    {
        // Starts the manual clock at the present time. After that it stands still until a test
        // advances it.
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = test::shownMainWindow(*app);
        return test::selectChatTab(*window, kViewerChat, QStringLiteral("Rewrite the onboarding flow"));
    }
    PageLinkCard* card(MacSessionConversationView* view)
    {
        ChatTranscriptScrollView* scroll = view->surface()->scrollView();
        // The transcript fills in after the tab is selected, so the scroll is tried again until
        // the row exists.
        if (!test::waitUntil([&] { return scroll->scrollToRow(QStringLiteral("on-pages"), false); })) return nullptr;
        // Lays the rows out now and not on a later event, because the row's widget is asked for on
        // the next line. It can still be missing, and then the answer is null.
        scroll->layoutNow();
        QWidget* row = scroll->widgetFor(QStringLiteral("on-pages"));
        return row ? row->findChild<PageLinkCard*>() : nullptr;
    }
    /// Clicks the card's "Open" and answers the viewer it shows.
    PageViewer* openFromCard(MacSessionConversationView* view)
    {
        // Each missing step gives null, which the callers assert on. A viewer is returned as soon
        // as its window is visible; its page may still be loading, so callers wait for a mark of
        // the model before they rely on it.
        PageLinkCard* shown = card(view);
        if (!shown) return nullptr;
        auto* open = shown->findChild<QPushButton*>(QStringLiteral("page-link-card-open"));
        if (!open) return nullptr;
        open->click();
        if (!test::waitUntil([&] { return host()->pageViewerWindow() && host()->pageViewerWindow()->isVisible(); })) return nullptr;
        return qobject_cast<PageViewer*>(host()->pageViewer());
    }
    // Sets the pages host's next answers for the demo page, one for each request: the first goes
    // to the direct address, the second to the ticket address. It has to run before the card is
    // clicked. A failed assertion here leaves this helper but not the calling test.
    void scriptPage(const QStringList& answers)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"pageId", kViewerPage}, {"answers", QJsonArray::fromStringList(answers)}})
                                    .toJson(QJsonDocument::Compact);
        ASSERT_EQ(send("POST", "/api/homesim/pages/script", body, {{"Content-Type", "application/json"}}).status, 200);
    }
    // Counts from the start of the server and is never reset, so the tests compare totals.
    int tickets() { return server().hitCount("/api/home/pages/" + kViewerPage + "/open"); }
    LinkHost* host() const { return window->content()->linkHost(); }
    // A label that is missing or hidden gives an empty text, so empty means that no error is on
    // screen.
    static QString errorText(PageViewer* viewer)
    {
        auto* label = viewer->findChild<QLabel*>(QStringLiteral("page-viewer-error-text"));
        return label && label->isVisible() ? label->text() : QString();
    }
    static void screen(QWidget* widget, const QString& name)
    {
        // Without the variable no picture is taken. The pictures are for looking at; no test
        // depends on them.
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QApplication::processEvents();
        QDir().mkpath(screens);
        widget->window()->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    PagesSettingsView* openPagesSettings()
    {
        window->openSettings();
        if (!window->settingsWindow()) return nullptr;
        if (!test::openSettingsTab(window->settingsWindow(), "workspace", "pages")) return nullptr;
        auto* button = window->settingsWindow()->findChild<QPushButton*>(QStringLiteral("settings-pages"));
        if (!button) return nullptr;
        button->click();
        PagesSettingsView* view = nullptr;
        // The view is searched under all top-level windows, so it need not belong to the settings
        // window. The result of the wait is not used, because a view that never appeared is
        // returned as null.
        test::waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = top->findChild<PagesSettingsView*>(); found && found->isVisible()) view = found;
            return view != nullptr;
        });
        return view;
    }

    homesim::HomeServer pagesHost;
    // Holds names and no values, so a cookie that is set again stays one entry.
    QSet<QByteArray> cookies;
    // Declared after the set it guards, so its connections are cut before the set is destroyed.
    QObject cookieScope;
    std::unique_ptr<MainWindow> window;
};

TEST_F(PagesWindowViewer, ACardOpensTheViewerAndTheCookieOfOneTicketOpensItAgainWithout)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([] { return PagesWarmup::isWarm(); })) << "the card warms a page";
    PageViewer* viewer = openFromCard(view);
    ASSERT_TRUE(viewer);
    PageViewerModel* model = viewer->model();
    EXPECT_TRUE(model->timing().warm) << "the viewer took the warm page";
    // No pages cookie yet: the direct address answers 401 and exactly one ticket opens it.
    ASSERT_TRUE(test::waitUntil([&] { return model->timing().marks.contains("finish"); }, std::chrono::seconds(30)));
    EXPECT_EQ(tickets(), 1);
    EXPECT_EQ(model->timing().path, "ticket");
    EXPECT_FALSE(model->error());
    // The store reports a cookie by signal, which may come after the page has finished.
    EXPECT_TRUE(test::waitUntil([&] { return cookies.contains("tn_pages"); })) << "the ticket left the cookie";
    EXPECT_GE(host()->pageViewerWindow()->width(), PageViewer::minimumSheetWidth);
    // This wait is in real time, as the manual clock does not drive the web engine.
    QTest::qWait(500); // the page's first frame
    screen(viewer, QStringLiteral("page-viewer"));

    viewer->findChild<QPushButton*>(QStringLiteral("page-viewer-close"))->click();
    // A window that is gone and one that is merely hidden both count as closed. The old viewer and
    // model are not used after this.
    ASSERT_TRUE(test::waitUntil([&] { return !host()->pageViewerWindow() || !host()->pageViewerWindow()->isVisible(); }));
    PageViewer* again = openFromCard(view);
    ASSERT_TRUE(again);
    // The commit is the mark that matters here, since it is what keeps the ticket from being
    // fetched.
    ASSERT_TRUE(test::waitUntil([&] { return again->model()->timing().marks.contains("commit"); }, std::chrono::seconds(30)));
    EXPECT_EQ(again->model()->timing().path, "direct");
    EXPECT_EQ(tickets(), 1) << "a commit within 6 s fetches no ticket";
    // Goes well past the 6 s. A time limit still running after the commit would fetch a second
    // ticket in the 100 ms that follow.
    clock.advance(10'000);
    QTest::qWait(100);
    EXPECT_EQ(tickets(), 1);
    EXPECT_TRUE(errorText(again).isEmpty());
}

TEST_F(PagesWindowViewer, AnOutsideLinkOpensOnlyAfterTheOwnerSaysOpen)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    PageViewer* viewer = openFromCard(view);
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(test::waitUntil([&] { return viewer->model()->timing().marks.contains("finish"); }, std::chrono::seconds(30)));
    // A link of the page to another site, tapped.
    viewer->model()->page()->runJavaScript("var a = document.createElement('a'); a.href = 'https://example.com/elsewhere';"
                                           "a.textContent = 'elsewhere'; document.body.appendChild(a); a.click();");
    // The bar is looked up at once and has to exist already; what is waited for is that it becomes
    // visible.
    auto* bar = viewer->findChild<QWidget*>(QStringLiteral("page-viewer-external-confirm"));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(test::waitUntil([&] { return bar->isVisible(); }));
    // The question names the host and not the full address. The texts of all labels are searched,
    // so its place in the bar does not matter.
    bool asked = false;
    for (QLabel* label : bar->findChildren<QLabel*>()) asked = asked || label->text() == "Open example.com in browser?";
    EXPECT_TRUE(asked);
    EXPECT_TRUE(fake.urlOpener->opened.isEmpty()) << "nothing opens before the owner says so";
    bar->findChild<QPushButton*>(QStringLiteral("page-viewer-external-open"))->click();
    ASSERT_EQ(fake.urlOpener->opened.size(), 1);
    EXPECT_EQ(fake.urlOpener->opened.first(), QUrl("https://example.com/elsewhere"));
    EXPECT_TRUE(test::waitUntil([&] { return !bar->isVisible(); }));
    EXPECT_TRUE(viewer->model()->page()->url().host() == pagesHost.baseUrl().host()) << "the page stays";
}

TEST_F(PagesWindowViewer, AStalledPageFetchesOneTicketThenTimesOut)
{
    // One stall for the direct address and one for the ticket address, so that neither ever
    // commits.
    scriptPage({"stall", "stall"});
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    PageViewer* viewer = openFromCard(view);
    ASSERT_TRUE(viewer);
    // The clock must not move before the request has reached the host, because the 6 s belong to
    // this attempt.
    ASSERT_TRUE(test::waitUntil([&] { return pagesHost.hitCount("/p/" + kViewerPage + "/") == 1; })) << "the direct address";
    // At 5999 ms there is still no ticket, and the next millisecond brings it.
    clock.advance(5999);
    QTest::qWait(50);
    EXPECT_EQ(tickets(), 0);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return tickets() == 1; }));
    // Waits for the second attempt before moving on, so that its 8 s are counted from there: 7999
    // ms show nothing and 8000 ms show the text.
    ASSERT_TRUE(test::waitUntil([&] { return pagesHost.hitCount("/p/" + kViewerPage + "/") == 2; })) << "the ticket address";
    clock.advance(7999);
    QTest::qWait(50);
    EXPECT_TRUE(errorText(viewer).isEmpty());
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return !errorText(viewer).isEmpty(); }));
    EXPECT_EQ(errorText(viewer), PageViewerModel::timedOutText());
    // Running out of time on the ticket address does not fetch another ticket.
    EXPECT_EQ(tickets(), 1);
}

TEST_F(PagesWindowViewer, ASecond401AsksToSignInAgainAfterOneTicket)
{
    // The first 401 leads to a ticket, the second ends the attempt. Both answers come at once, so
    // the clock is not advanced.
    scriptPage({"401", "401"});
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    PageViewer* viewer = openFromCard(view);
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(test::waitUntil([&] { return !errorText(viewer).isEmpty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(errorText(viewer), PageViewerModel::signInAgainText());
    EXPECT_EQ(tickets(), 1) << "one ticket for the first 401";
}

TEST_F(PagesWindowViewer, SigningOutShowsTheSignInTextDropsTheWarmPageAndEmptiesTheCookies)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    PageViewer* viewer = openFromCard(view);
    ASSERT_TRUE(viewer);
    PageViewerModel* model = viewer->model();
    ASSERT_TRUE(test::waitUntil([&] { return model->timing().marks.contains("finish"); }, std::chrono::seconds(30)));
    ASSERT_TRUE(test::waitUntil([&] { return cookies.contains("tn_pages"); }));
    // Settings → "Pages" warms a page again while the viewer is open.
    PagesSettingsView* settings = openPagesSettings();
    ASSERT_TRUE(settings);
    // The viewer took the page that the card had warmed, so a warm page at this point gives the
    // sign-out something to drop.
    ASSERT_TRUE(PagesWarmup::isWarm());
    std::optional<QString> shown;
    // The error is copied when the model signals it, so the check after signing out does not need
    // the viewer or its model to be there still.
    QObject::connect(model, &PageViewerModel::changed, &cookieScope, [&] { if (model->error()) shown = model->error(); });
    // Noted before signing out, because the set-up has already cleared once. A higher count later
    // stands for a new clear.
    const int confirmed = PagesDataStore::confirmedClears();

    auto* footer = window->findChild<RailAccountFooter*>();
    ASSERT_TRUE(footer);
    // The action is picked by its id. If none matched, nothing would happen and the wait below
    // would fail.
    for (const FilterableMenuAction& action : footer->accountMenuActions())
        if (action.id == "sign-out") action.action();
    ASSERT_TRUE(test::waitUntil([&] { return shown.has_value(); }));
    EXPECT_EQ(*shown, PageViewerModel::signInAgainText());
    EXPECT_FALSE(PagesWarmup::isWarm());
    // Both parts are needed: a clear confirmed since the count was noted, and none still running.
    ASSERT_TRUE(test::waitUntil([&] { return PagesDataStore::confirmedClears() > confirmed && !PagesDataStore::clearUnderWay(); }));
    EXPECT_FALSE(cookies.contains("tn_pages")) << "the store reported the pages cookie gone";
    // The clear stays marked as pending even though the store has confirmed one.
    EXPECT_TRUE(PagesDataStore::hasPendingClear());
}

TEST_F(PagesWindowViewer, SettingsListsThePagesAndDeletesOneAfterTheConfirmation)
{
    openChat();
    PagesSettingsView* settings = openPagesSettings();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(test::waitUntil([&] { return settings->pages().has_value(); }));
    EXPECT_EQ(settings->statusLine(), "2 pages");
    EXPECT_EQ(settings->findChildren<QWidget*>(QStringLiteral("pages-row")).size(), 2);
    screen(settings, QStringLiteral("pages-settings"));

    // A failed delete keeps the row and shows the client's text.
    server().script("DELETE", "/api/home/pages/" + kViewerPage,
                    homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "The page is locked."}}, 409));
    // Asks to delete the first page, checks the question and then confirms. The assertion inside
    // returns from the lambda and not from the test.
    const auto deleteFirst = [&] {
        settings->findChildren<QPushButton*>(QStringLiteral("pages-delete")).first()->click();
        auto* yes = settings->findChild<QPushButton*>(QStringLiteral("pages-delete-confirm"));
        ASSERT_TRUE(yes);
        bool asked = false;
        for (QLabel* label : settings->findChildren<QLabel*>())
            asked = asked || label->text() == "Delete this page and its saved answers?";
        EXPECT_TRUE(asked);
        EXPECT_EQ(settings->pages()->size(), 2) << "nothing goes before the confirmation";
        yes->click();
    };
    deleteFirst();
    // The scripted 409 serves this one request, so the second attempt below reaches the normal
    // route and succeeds.
    ASSERT_TRUE(test::waitUntil([&] { return settings->statusLine() == "The page is locked."; })) << qPrintable(settings->statusLine());
    EXPECT_EQ(settings->pages()->size(), 2);
    // Rows replaced with deleteLater are still found as children until their deferred deletion
    // runs. It is forced here so that the count covers the current rows alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings->findChildren<QWidget*>(QStringLiteral("pages-row")).size(), 2) << "the row stays";

    deleteFirst();
    // The list is optional and may be unset for a moment, so that is tested before its size.
    ASSERT_TRUE(test::waitUntil([&] { return settings->pages() && settings->pages()->size() == 1; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the rows of the list before
    EXPECT_EQ(settings->findChildren<QWidget*>(QStringLiteral("pages-row")).size(), 1);
    // Which text stands here depends on how far the list has got after the deletion. The reload
    // below settles it on the count.
    EXPECT_TRUE(settings->statusLine().startsWith("Deleted") || settings->statusLine() == "1 page") << qPrintable(settings->statusLine());
    settings->reload();
    EXPECT_TRUE(test::waitUntil([&] { return settings->statusLine() == "1 page"; })) << qPrintable(settings->statusLine());
}

TEST_F(PagesWindowViewer, SettingsCountsThePagesAndRefusesAListWithOneBadElement)
{
    openChat();
    const QJsonObject good{{"pageId", kViewerPage}, {"title", "Release 2.4 plan"}, {"url", pagesHost.baseUrl().toString() + "/p/" + kViewerPage + "/"},
                           {"version", 3}, {"updatedAt", "2026-12-17T08:35:00Z"}};
    // The order of the cases matters, since the first expects the two demo rows from the opening
    // list to stay. From there the rows go from 2 to 0 and then to 1.
    const struct {
        QJsonArray pages;
        QString status;
        int rows;
        bool empty;
        bool failed;
    } cases[] = {
        // Records are strict: not the half list of the good one; the rows shown before stay under the text.
        {QJsonArray{good, QJsonObject{{"pageId", 7}, {"title", "Broken"}}}, "Unexpected answer from the pages service.", 2, false, true},
        {QJsonArray{}, "0 pages", 0, true, false},
        {QJsonArray{good}, "1 page", 1, false, false},
    };
    PagesSettingsView* settings = openPagesSettings();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(test::waitUntil([&] { return settings->pages().has_value(); }));
    for (const auto& c : cases) {
        server().script("GET", "/api/home/pages", homesim::SimResponse::json(QJsonObject{{"ok", true}, {"pages", c.pages}}));
        // The count is taken before the reload, so the wait can tell the new request from the
        // earlier ones. Without it, the status of the case before could pass for the new one.
        const int before = server().hitCount("/api/home/pages");
        settings->reload();
        ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/pages") > before && settings->statusLine() != "Loading…"; }));
        ASSERT_TRUE(test::waitUntil([&] { return settings->statusLine() == c.status; })) << qPrintable(settings->statusLine());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(settings->findChildren<QWidget*>(QStringLiteral("pages-row")).size(), c.rows) << qPrintable(c.status);
        // Looks for the text in any label, visible or not, so the label has to be gone when there
        // are rows or a failure.
        bool emptyText = false;
        for (QLabel* label : settings->findChildren<QLabel*>())
            emptyText = emptyText || label->text() == PagesSettingsView::emptyText();
        EXPECT_EQ(emptyText, c.empty) << qPrintable(c.status);
        EXPECT_EQ(settings->failed(), c.failed) << qPrintable(c.status);
    }
}

TEST_F(PagesWindowViewer, ThePagesSecretButtonOpensTheVaultForm)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    PageViewer* viewer = openFromCard(view);
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(test::waitUntil([&] { return viewer->model()->timing().marks.contains("finish"); }, std::chrono::seconds(30)));
    // Clicks the button inside the page by script, so the request takes the page's own way out to
    // the application.
    viewer->model()->page()->runJavaScript("document.getElementById('ask-secret').click()");
    // The window is waited for before the sheet is read, because both come after the script has
    // run.
    ASSERT_TRUE(test::waitUntil([&] { return viewer->vaultWindow() && viewer->vaultWindow()->isVisible(); }, std::chrono::seconds(15)));
    EXPECT_EQ(viewer->vaultSheet()->accessibleName(), "Save to Tolvane vault");
    QTest::qWait(800); // the form's first frame
    screen(viewer->vaultSheet(), QStringLiteral("page-vault-sheet"));
}

TEST_F(PagesWindowViewer, TheSidePanelsPagesTabWarmsAPage)
{
    MacSessionConversationView* view = openChat();
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([] { return PagesWarmup::isWarm(); })) << "the card warms a page";
    // Lets the page warmed by the card expire on the manual clock. Otherwise the last check would
    // pass without the tab having done anything.
    clock.advance(PagesWarmup::lifetimeMs);
    ASSERT_FALSE(PagesWarmup::isWarm()) << "nobody took it in 90 s";

    RailPlacement* placement = nullptr;
    // The window can hold more than one placement, and the visible one is the one that can be
    // clicked.
    for (RailPlacement* p : window->findChildren<RailPlacement*>())
        if (p->isVisible()) placement = p;
    ASSERT_TRUE(placement);
    RailStore* store = placement->store();
    store->setOpen(true, QStringLiteral("pill"));
    // The panel is asked for after the store has loaded, and its pointer is tested before the tab
    // button is taken from it.
    ASSERT_TRUE(test::waitUntil([&] { return store->loaded() && placement->panel(); }));
    QTest::mouseClick(placement->panel()->tabButton(RailTab::pages), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([] { return PagesWarmup::isWarm(); }));
}

} // namespace
} // namespace tolvane
