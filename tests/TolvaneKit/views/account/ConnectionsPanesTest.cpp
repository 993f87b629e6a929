// The Xcode Cloud and Other apps panes over the demo fleet's routes: the
// fill reasons and copy marks; granting, withdrawing and removing, unknown
// scopes kept, overlapping saves keeping both apps' rows off. Writes the
// settings-xcode-cloud and settings-other-apps screens under
// TOLVANE_SCREENS_DIR.
#include "tests/TolvaneKit/stores/connectors/ConnectorsStoreFixture.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/stores/connectors/MCPAppConnectionsStore.h"
#include "TolvaneKit/stores/settings/XcodeCloudStore.h"
#include "TolvaneKit/views/settings/integrations/OtherAppsSettingsView.h"
#include "TolvaneKit/views/settings/integrations/XcodeCloudSettingsView.h"
#include "tests/support/FakePlatform.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Runs the Xcode Cloud and Other apps panes as live widgets and compares what they show with what
// the server received. Widgets are found by object name, and only visible ones count. Since rows
// can be rebuilt after a change, tests let Qt process its events and then look the widgets up
// again instead of keeping pointers. Saves are asynchronous, so tests wait on the store's state;
// the overlap test holds the server's answers back to choose the order in which saves end.
// Pictures of the panes are written only when a screens directory is set.
void connectionsPaneScreen(QWidget* widget, const QString& name)
{
    QTest::qWait(200);
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (screens.isEmpty()) return;
    QDir().mkpath(screens);
    EXPECT_TRUE(widget->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Visibility is judged relative to root, so a widget counts when neither it nor a parent below
// root is hidden, even if root itself is not on screen. The search covers all levels beneath root
// but not root itself.
template <class W> QList<W*> shownIn(QWidget* root, const QString& objectName)
{
    QList<W*> out;
    for (W* w : root->findChildren<W*>(objectName))
        if (w->isVisibleTo(root)) out.append(w);
    return out;
}

class ConnectionsPanesTest : public test::ConnectorsStoreFixture {
protected:
    void TearDown() override
    {
        // The panes go before the base fixture is torn down, because their stores were given its
        // client and outbox. Resetting a pane that a test never made does nothing.
        xcode.reset();
        apps.reset();
        ConnectorsStoreFixture::TearDown();
    }
    /// The shown switch of `scope` in the row of `app` (rows are made anew at every change).
    AccentSwitch* scopeSwitch(const QString& app, const QString& scope)
    {
        // The app's id and the scope are appended to fixed prefixes, so app "a" is looked up as
        // "other-apps-app-a". The result is null when the row, the scope or its switch is not
        // shown.
        for (QWidget* row : shownIn<QWidget>(apps.get(), "other-apps-app-" + app))
            for (QWidget* box : shownIn<QWidget>(row, "other-apps-scope-" + scope))
                if (auto* toggle = box->findChild<AccentSwitch*>()) return toggle;
        return nullptr;
    }
    /// Whether the app's "Read" permission row takes input; none when the row is not shown.
    std::optional<bool> rowEnabled(const QString& app)
    {
        AccentSwitch* toggle = scopeSwitch(app, "tolvane.sessions.read");
        // Asks the box around the switch, and isEnabled() is also false when a parent further up
        // is disabled. A missing row gives no value, which equals neither true nor false, so a
        // comparison with either one fails instead of passing by accident.
        return toggle ? std::optional<bool>(toggle->parentWidget()->isEnabled()) : std::nullopt;
    }
    /// Clicks the shown switch; false when there is none.
    bool flip(const QString& app, const QString& scope)
    {
        AccentSwitch* toggle = scopeSwitch(app, scope);
        if (!toggle) return false;
        toggle->click();
        return true;
    }
    void openApps()
    {
        apps = std::make_unique<OtherAppsSettingsView>(new MCPAppConnectionsStore(client(), outbox.get()), &clipboard);
        DesignQtPalette::follow(apps.get());
        apps->resize(620, 1000);
        apps->show();
        // Waits for the row as well as the end of loading, since callers use the switches straight
        // away. A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(test::waitUntil([&] { return !apps->store()->loading() && scopeSwitch("app-chatgpt", "tolvane.sessions.read"); }));
    }
    test::FakeClipboard clipboard;
    std::unique_ptr<XcodeCloudSettingsView> xcode;
    std::unique_ptr<OtherAppsSettingsView> apps;
};

TEST_F(ConnectionsPanesTest, XcodeCloudShowsEachAppsReasonAndMarksEveryCopiedRow)
{
    xcode = std::make_unique<XcodeCloudSettingsView>(new XcodeCloudStore(client(), outbox.get(), &clock), &clipboard);
    DesignQtPalette::follow(xcode.get());
    // grab() renders the widget at its current size, so the pane is made tall enough to show a
    // long list of apps in one picture.
    xcode->resize(640, 2400);
    xcode->show();
    ASSERT_TRUE(test::waitUntil([&] { return xcode->store()->status().has_value(); }));
    // The store has its status at this point, but the pane may still have queued updates to carry
    // out before its texts are complete.
    QCoreApplication::processEvents();
    const QStringList texts = xcode->shownTexts();
    // contains() compares whole strings, so each entry must match a shown text exactly. The
    // conversion from UTF-8 is needed for characters such as the middle dot and the dash.
    for (const char* expected : {"Server can fill workflows", "7 apps · 1 fully set up", "Already done — TestFlight has a valid build.",
                                 "Create the product in App Store Connect first.", "Waiting for App Store Connect to report the product.",
                                 "Catalog incomplete. See the notes for the project path or scheme.",
                                 "Status check failed: App Store Connect did not answer for this app.", "Run #3 · SUCCEEDED · Build 1.0 (12) · VALID",
                                 "Run #0 · unknown", "Drovanix/tolvane-remote", "Drovanix/timer",
                                 "The Xcode Cloud kit is on branch xcode-cloud. Merge it into main first, or choose that branch."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // Only the ready app's fill button is on.
    int enabled = 0;
    // Each enabled button adds one. The total of 1 also makes the later search for the enabled
    // fill button unambiguous.
    for (TNPillButton* fill : shownIn<TNPillButton>(xcode.get(), "xcode-cloud-fill")) enabled += fill->isEnabled();
    EXPECT_EQ(enabled, 1);
    connectionsPaneScreen(xcode.get(), "settings-xcode-cloud");

    // Copying one app's branch marks the branch row of every app.
    const QList<TNPillButton*> branches = shownIn<TNPillButton>(xcode.get(), "xcode-cloud-copy-Branch");
    // Must stop the test on a mismatch, because the third button is used by index right after.
    ASSERT_EQ(branches.size(), 7);
    EXPECT_EQ(branches[2]->accessibleName(), "Copy Branch");
    branches[2]->click();
    EXPECT_EQ(clipboard.text(), "main");
    QCoreApplication::processEvents();
    // The buttons are looked up again instead of using the earlier list, which may hold rows that
    // have been replaced. The mark belongs to the kind of row: Branch changes in every app while
    // Repository keeps "Copy".
    for (TNPillButton* b : shownIn<TNPillButton>(xcode.get(), "xcode-cloud-copy-Branch")) EXPECT_EQ(b->text(), "Copied");
    for (TNPillButton* b : shownIn<TNPillButton>(xcode.get(), "xcode-cloud-copy-Repository")) EXPECT_EQ(b->text(), "Copy");

    // The fill: every button off while it runs, then the server's result.
    TNPillButton* fill = nullptr;
    for (TNPillButton* b : shownIn<TNPillButton>(xcode.get(), "xcode-cloud-fill"))
        if (b->isEnabled()) fill = b;
    ASSERT_TRUE(fill);
    fill->click();
    // The store must be busy as soon as the click returns. Without this check, the wait below for
    // it to be idle could pass before the fill had even begun.
    ASSERT_TRUE(xcode->store()->busyBundleID());
    QCoreApplication::processEvents();
    for (TNPillButton* b : shownIn<TNPillButton>(xcode.get(), "xcode-cloud-fill")) EXPECT_FALSE(b->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !xcode->store()->busyBundleID(); }));
    EXPECT_EQ(xcode->store()->notice(), "Workflow W-1 saved · Build number: 12 · run #3 started");

    // Hidden, the pane's poll stops: no read however long it waits.
    xcode->hide();
    // The count is taken after hiding, so reads made while the pane was visible do not matter.
    const int reads = hits("/api/home/xcode-cloud/status");
    clock.advance(60'000);
    // The manual clock moves the poll's time, but a request would need real time to reach the
    // server; this pause gives a wrongly sent one the chance to be counted.
    QTest::qWait(50);
    EXPECT_EQ(hits("/api/home/xcode-cloud/status"), reads);
}

TEST_F(ConnectionsPanesTest, OtherAppsGrantsOnlyAfterAskingAndWithdrawsAtOnce)
{
    openApps();
    EXPECT_TRUE(scopeSwitch("app-chatgpt", "tolvane.sessions.read")->isOn());
    EXPECT_FALSE(scopeSwitch("app-chatgpt", "tolvane.sessions.mutate")->isOn());
    QStringList shown;
    for (QLabel* l : apps->findChildren<QLabel*>())
        if (l->isVisibleTo(apps.get())) shown.append(l->text());
    for (const char* expected : {"Connected · 9 tools", "Needs attention. Reconnect this app.", "Authorized", "Connected",
                                 "https://chatgpt.com · never used"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected;
    connectionsPaneScreen(apps.get(), "settings-other-apps");

    // Switching a scope on only opens the question. The request count of zero below shows that
    // nothing is sent until Allow is pressed.
    ASSERT_TRUE(flip("app-chatgpt", "tolvane.sessions.mutate"));
    EXPECT_EQ(apps->confirmingScope(), (std::pair<QString, QString>{"app-chatgpt", "tolvane.sessions.mutate"}));
    EXPECT_EQ(hits("/api/home/mcp/connections/scopes"), 0); // nothing saved yet
    QCoreApplication::processEvents();
    QStringList asked;
    for (QLabel* l : apps->findChildren<QLabel*>())
        if (l->isVisibleTo(apps.get())) asked.append(l->text());
    EXPECT_TRUE(asked.contains("Give ChatGPT control access?"));
    QList<TNPillButton*> allow = shownIn<TNPillButton>(apps.get(), "other-apps-allow");
    ASSERT_EQ(allow.size(), 1);
    EXPECT_EQ(allow.first()->text(), "Allow Control");
    allow.first()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !apps->store()->savingID(); }));
    // A save sends the app's complete list of scopes, not just the change: the read scope it
    // already had stays in, and the newly granted one follows it. The confirm flag goes along with
    // a grant.
    EXPECT_EQ(lastBody("/api/home/mcp/connections/scopes"),
              (QJsonObject{{"id", "app-chatgpt"}, {"scopes", QJsonArray{"tolvane.sessions.read", "tolvane.sessions.mutate"}}, {"confirm", true}}));

    // Off at once, without a question; the last one off sends an empty list.
    ASSERT_TRUE(test::waitUntil([&] { return scopeSwitch("app-claude", "tolvane.sessions.read") != nullptr; }));
    ASSERT_TRUE(flip("app-claude", "tolvane.sessions.read"));
    ASSERT_TRUE(test::waitUntil([&] { return !apps->store()->savingID(); }));
    // This app held read and write. Taking read away leaves write alone in the list.
    EXPECT_EQ(lastBody("/api/home/mcp/connections/scopes").value("scopes"), QJsonArray{"tolvane.sessions.write"});
    ASSERT_TRUE(test::waitUntil([&] { return scopeSwitch("app-claude", "tolvane.sessions.write") != nullptr; }));
    ASSERT_TRUE(flip("app-claude", "tolvane.sessions.write"));
    ASSERT_TRUE(test::waitUntil([&] { return !apps->store()->savingID(); }));
    // An absent key would not equal an empty array, so this proves that the empty list is really
    // sent.
    EXPECT_EQ(lastBody("/api/home/mcp/connections/scopes").value("scopes"), QJsonArray{});

    // Copying the connection URL marks every copy button.
    QCoreApplication::processEvents();
    const QList<TNPillButton*> copies = shownIn<TNPillButton>(apps.get(), "other-apps-copy");
    ASSERT_FALSE(copies.isEmpty());
    copies.first()->click();
    EXPECT_EQ(clipboard.text(), "https://home.example.com/mcp");
    EXPECT_TRUE(apps->copied());
}

TEST_F(ConnectionsPanesTest, OtherAppsKeepsUnknownScopesAndOverlappingSavesKeepBothAppsOff)
{
    QJsonObject answer{{"endpoint", "https://home.example.com/mcp"},
                       {"connections", QJsonArray{QJsonObject{{"id", "a"}, {"label", "Claude"}, {"kind", "app"},
                                                              {"scopes", QJsonArray{"tolvane.legacy", "tolvane.sessions.read"}}},
                                                  QJsonObject{{"id", "b"}, {"label", "ChatGPT"}, {"kind", "app"}, {"scopes", QJsonArray{}}}}}};
    // The demo route makes way for a fixed answer, so every read of the connections returns these
    // same two apps and scopes.
    server().removeRoute("GET", "/api/home/mcp/connections");
    server().routeJson("GET", "/api/home/mcp/connections", answer);
    // Keeps the unanswered saves in order of arrival. The route's lambda refers to this list, and
    // calling an entry answers that save.
    QList<homesim::HomeServer::Responder> puts;
    server().removeRoute("PUT", "/api/home/mcp/connections/scopes");
    server().heldRoute("PUT", "/api/home/mcp/connections/scopes", [&](const homesim::SimRequest&, homesim::HomeServer::Responder r) {
        puts.append(r);
    });
    // The pane is opened by hand because openApps() waits for an app id that this answer does not
    // contain.
    apps = std::make_unique<OtherAppsSettingsView>(new MCPAppConnectionsStore(client(), outbox.get()), &clipboard);
    apps->show();
    ASSERT_TRUE(test::waitUntil([&] { return !apps->store()->loading() && scopeSwitch("a", "tolvane.sessions.read"); }));

    ASSERT_TRUE(flip("a", "tolvane.sessions.read")); // withdraw on the first app
    // Waiting for the first request here fixes the order: puts[0] is the save of app "a" and
    // puts[1] that of app "b".
    ASSERT_TRUE(test::waitUntil([&] { return puts.size() == 1; }));
    // The scope the pane does not know has to survive the withdrawal: of "tolvane.legacy" and
    // "tolvane.sessions.read", just the first is left.
    EXPECT_EQ(lastBody("/api/home/mcp/connections/scopes").value("scopes"), QJsonArray{"tolvane.legacy"});
    QCoreApplication::processEvents();
    ASSERT_TRUE(flip("b", "tolvane.sessions.write")); // a grant question on the second
    QCoreApplication::processEvents();
    const QList<TNPillButton*> allowB = shownIn<TNPillButton>(apps.get(), "other-apps-allow");
    ASSERT_EQ(allowB.size(), 1);
    allowB.first()->click();
    ASSERT_TRUE(test::waitUntil([&] { return puts.size() == 2; }));
    QCoreApplication::processEvents();
    // Both apps' permission rows stay off while their saves run.
    for (const char* app : {"a", "b"}) EXPECT_EQ(rowEnabled(app), false) << app;
    // The later save is answered first. Its end must free "b" alone, while "a" stays off until its
    // own answer comes; tracking only the latest save would lose "a" here.
    puts[1](SimResponse::json(QJsonObject{{"ok", true}}));
    ASSERT_TRUE(test::waitUntil([&] { return !apps->store()->isSaving("b"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(rowEnabled("a"), false);
    EXPECT_EQ(rowEnabled("b"), true);
    puts[0](SimResponse::json(QJsonObject{{"ok", true}}));
    ASSERT_TRUE(test::waitUntil([&] { return !apps->store()->isSaving("a"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(rowEnabled("a"), true);
}

} // namespace
