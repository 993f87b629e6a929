// The signed-out banner: shown only for its own machine and CLI, hidden by a
// 404, kept through other failures, and checked every 30 s while shown.
#include "TolvaneMac/terminal/CLISignedOutNotice.h"

#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/core/Clock.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtWidgets/QLabel>

namespace tolvane {
namespace {

// Runs the banner against a simulated server whose answer changes between checks. Two clocks are
// at work: the manual one decides when a check is due, while waitUntil waits in real time for the
// reply. Each step therefore sets the answer first, advances one interval, then waits for the
// effect.
class CLISignedOutNoticeTest : public test::HomesimTest {
protected:
    QJsonObject list(QJsonArray entries) { return QJsonObject{{"signedOut", entries}}; }
    QJsonObject entry(const char* machine, const char* cli, const char* label)
    {
        return QJsonObject{{"machine", machine}, {"cli", cli}, {"label", label}};
    }
    ManualClock clock;
};

TEST_F(CLISignedOutNoticeTest, ShowsOnlyItsOwnMachineAndCLIAndFollowsTheServer)
{
    const QString route = "/api/home/cli-sign-in/signed-out";
    server().routeJson("GET", route, list({entry("server", "codex", "Codex"), entry("studio", "claude", "Claude Code")}));
    APIClient client(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
    CLISignedOutNotice notice(client, "studio", "codex", &clock);
    notice.show();
    ASSERT_TRUE(test::waitUntil([&] { return notice.checkCount() == 1 && server().hitCount(route) == 1; }));
    // The condition is never true, so this waits the full 100 ms and its result is ignored. It
    // gives a late reply time to show a banner wrongly before the check below.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(notice.entry()); // another machine's codex, another CLI on this machine

    // Both entries match this machine and CLI. The first one supplies the label, so "Second" does
    // not appear.
    server().routeJson("GET", route, list({entry("studio", "codex", "Codex CLI"), entry("studio", "codex", "Second")}));
    clock.advance(CLISignedOutNotice::checkIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return notice.entry().has_value(); }));
    EXPECT_EQ(notice.label()->text(), "Codex CLI is signed out —");
    EXPECT_TRUE(notice.findChild<QWidget*>("cli-signed-out-sign-in")->isVisible());
    auto* key = notice.findChild<SymbolView*>("cli-signed-out-symbol");
    ASSERT_TRUE(key) << "the key is drawn, not an emoji";
    EXPECT_EQ(key->symbol(), "key");

    // A failure keeps the banner; a 404 hides it.
    server().script("GET", route, homesim::SimResponse::error(500, "down"));
    clock.advance(CLISignedOutNotice::checkIntervalMs);
    // The third request: one on show, one that found the entry, and this one.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(route) == 3; }));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(notice.entry().has_value());
    server().script("GET", route, homesim::SimResponse::error(404, "no such route"));
    clock.advance(CLISignedOutNotice::checkIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return !notice.entry().has_value(); }));

    // Hidden: no more checks.
    notice.hide();
    // Counted after hiding. Three more intervals would add up to three requests if the checks
    // still ran.
    const int hits = server().hitCount(route);
    clock.advance(3 * CLISignedOutNotice::checkIntervalMs);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(server().hitCount(route), hits);
}

} // namespace
} // namespace tolvane
