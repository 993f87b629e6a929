// The sign-in link and callback blocks: copy, open, feedback lines, the
// narrow arrangement, and callback deliveries against the stand-in server.
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/views/signin/ProviderCallbackActions.h"
#include "TolvaneKit/views/signin/ProviderSignInActions.h"
#include "TolvaneKit/views/signin/SignInActionRow.h"
#include "homesim/demo/AttachPartsDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// The client_id in the query doubles as a marker: the refused-open test searches each captured log
// line for it to show that the link was not logged.
const QUrl kLink("https://claude.ai/oauth/authorize?client_id=abc&state=xyz");
// The code value and the host with its port are both markers. The delivery test looks for each of
// them in the log, so a rename here has to be repeated there.
const QString kCallback = "http://localhost:54545/callback?code=very-secret&state=s";

/// A desktop that refuses to open anything.
class RefusingOpener final : public URLOpener {
protected:
    // A false return is how an opener reports a refusal, and it is what makes the block tell the
    // user to copy the link instead.
    bool openOutside(const QUrl&) override { return false; }
};

/// A clipboard whose writes do not stick.
class BrokenClipboard final : public Clipboard {
public:
    // setText returns nothing, so an empty text() after a write is the only sign of failure this
    // clipboard gives.
    QString text() const override { return {}; }
    void setText(const QString&) override {}
};

TEST(ProviderSignInActions, CopyAndOpenLeaveTheRightLine)
{
    test::FakeClipboard clipboard;
    test::FakeURLOpener opener;
    ProviderSignInActions block(kLink, "claude", QString("Claude Code"), &opener, &clipboard);
    EXPECT_EQ(block.openButton()->objectName(), "provider-sign-in-open");
    EXPECT_EQ(block.copyButton()->objectName(), "provider-sign-in-copy");
    // The display name passed in goes into the accessible name only; the visible text stays
    // generic.
    EXPECT_EQ(block.openButton()->accessibleName(), "Open Claude Code sign-in");
    EXPECT_EQ(block.openButton()->text(), "Open sign-in");
    EXPECT_FALSE(block.feedback());
    block.copyButton()->click();
    // The clipboard gets the fully encoded form of the URL, not Qt's prettier display form, so it
    // can be pasted as it is.
    EXPECT_EQ(clipboard.contents, kLink.toString(QUrl::FullyEncoded));
    EXPECT_EQ(block.feedback(), "Link copied");
    block.openButton()->click();
    EXPECT_EQ(opener.opened, QList<QUrl>{kLink});
    EXPECT_EQ(block.feedback(), "Link copied"); // accepted: the line stays
    block.setURL(QUrl("https://claude.ai/oauth/authorize?client_id=new"));
    EXPECT_FALSE(block.feedback()); // a new link clears it
}

TEST(ProviderSignInActions, RefusedOpensAndFailedCopiesSayWhatHappened)
{
    RefusingOpener opener;
    BrokenClipboard clipboard;
    ProviderSignInActions block(kLink, "tolvane", std::nullopt, &opener, &clipboard);
    // Without a display name the block derives one from the provider id: "tolvane" becomes
    // "Tolvane CLI".
    EXPECT_EQ(block.openButton()->accessibleName(), "Open Tolvane CLI sign-in");
    // The capture starts before the first action so that both failures land in it.
    Log::Capture log;
    block.open();
    EXPECT_EQ(block.feedback(), "Could not open the browser. Copy the link instead.");
    // Each failure has its own line, and the later one replaces the earlier: the refused open is
    // no longer shown after this copy.
    block.copy();
    EXPECT_EQ(block.feedback(), "Could not copy the link.");
    // One press logs one line, so a count of 1 also rules out double logging.
    EXPECT_EQ(log.lines().filter("provider browser handoff was not accepted").size(), 1);
    EXPECT_EQ(log.lines().filter("provider link clipboard write failed").size(), 1);
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("client_id")) << line.toStdString();
    // Refused, then a good copy: the line changes to the copy's.
    test::FakeClipboard good;
    ProviderSignInActions second(kLink, "claude", std::nullopt, &opener, &good);
    second.open();
    second.copy();
    EXPECT_EQ(second.feedback(), "Link copied");
}

TEST(ProviderSignInActions, NarrowWidthsStackTheButtons)
{
    test::FakeClipboard clipboard;
    // The opener may be null here because the test reads geometry only and does not press the open
    // button.
    ProviderSignInActions block(kLink, "claude", std::nullopt, nullptr, &clipboard);
    block.resize(900, 300);
    block.show();
    // Showing and resizing post layout events, and handling those can post more. Several rounds
    // let the geometry settle before it is read.
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(block.actionRow()->isHorizontal());
    EXPECT_EQ(block.openButton()->y(), block.copyButton()->y());
    QDir().mkpath(QCoreApplication::applicationDirPath() + "/snapshots");
    // A widget whose height does not depend on its width answers -1, so 160 stands in for a height
    // that is not positive.
    block.resize(520, block.heightForWidth(520) > 0 ? block.heightForWidth(520) : 160);
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    block.grab().save(QCoreApplication::applicationDirPath() + "/snapshots/provider-sign-in-actions.png");
    // The width is taken from the row's own reported width instead of a fixed number, so the block
    // is 20 pixels short of it whatever the labels measure.
    block.resize(block.actionRow()->rowWidth() - 20, 400);
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    block.grab().save(QCoreApplication::applicationDirPath() + "/snapshots/provider-sign-in-actions-narrow.png");
    EXPECT_FALSE(block.actionRow()->isHorizontal());
    // Stacked means open above copy with a shared left edge; side by side they shared a y instead.
    EXPECT_LT(block.openButton()->y(), block.copyButton()->y());
    EXPECT_EQ(block.openButton()->x(), block.copyButton()->x());
}

class ProviderCallbackActionsTest : public test::HomesimTest {
protected:
    // Builds a fresh client on each call. It needs the fixture's server, whose address it takes
    // from baseUrl().
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    const SessionConversationTarget target{"workstation", "claude", "s-1"};
};

TEST_F(ProviderCallbackActionsTest, FormsAndCopy)
{
    test::FakeClipboard clipboard;
    // The factory returns a raw pointer, and the unique_ptr takes ownership of it.
    std::unique_ptr<ProviderCallbackActions> instruction(
        ProviderCallbackActions::instruction("Paste the code into the CLI.", &clipboard));
    EXPECT_EQ(instruction->instructionLine()->text(), "Complete this callback step in the waiting CLI.");
    // An instruction is plain text for a person to follow, with no callback URL to deliver, so
    // there is no send button.
    EXPECT_FALSE(instruction->sendButton());
    EXPECT_EQ(instruction->copyButton()->accessibleName(), "Copy complete callback instructions");
    EXPECT_EQ(instruction->fullButton()->accessibleName(), "View complete callback instructions");
    instruction->copyButton()->click();
    EXPECT_EQ(clipboard.contents, "Paste the code into the CLI.");
    EXPECT_EQ(instruction->copyButton()->text(), "Copied");

    // Sending needs a client and a target. This block lacks the target and the next lacks the
    // client; either gap alone removes the send button.
    ProviderCallbackActions noTarget(kCallback, client(), std::nullopt, &clipboard);
    EXPECT_FALSE(noTarget.sendButton());
    EXPECT_EQ(noTarget.instructionLine()->text(), "Paste the complete callback URL into the waiting CLI.");
    EXPECT_EQ(noTarget.copyButton()->accessibleName(), "Copy complete callback URL");
    ProviderCallbackActions noClient(kCallback, std::nullopt, target, &clipboard);
    EXPECT_FALSE(noClient.sendButton());
}

TEST_F(ProviderCallbackActionsTest, OnlyAnOkTrueAnswerCountsAsDelivered)
{
    test::FakeClipboard clipboard;
    const QString path = "/api/home/auth/callback";
    struct Case {
        QJsonValue answer;
        int status;
        bool delivered;
        const char* what;
    };
    // HTTP success alone is not enough: two of the 200 answers count as failures, one because ok
    // is false and one because ok is absent.
    const QList<Case> cases{{QJsonObject{{"ok", true}}, 200, true, "ok true"},
                            {QJsonObject{{"ok", false}, {"message", "no CLI waits"}}, 200, false, "ok false"},
                            {QJsonObject{{"message", "hi"}}, 200, false, "no ok"},
                            {QJsonObject{{"ok", false}, {"error", "bad"}}, 400, false, "400"}};
    for (const Case& c : cases) {
        // Each pass replaces the answer on the same path, so the requests of all cases add up
        // under one path for the count after the loop.
        server().routeJson("POST", path, c.answer, c.status);
        ProviderCallbackActions block(kCallback, client(), target, &clipboard);
        ASSERT_TRUE(block.sendButton());
        EXPECT_EQ(block.sendButton()->accessibleName(), "Send callback to waiting CLI");
        // A new capture for each case keeps the failure count at 0 or 1 instead of growing from
        // case to case.
        Log::Capture log;
        // The spy is attached before the click so that the signal cannot be missed.
        QSignalSpy finished(&block, &ProviderCallbackActions::deliveryFinished);
        block.sendButton()->click();
        // This has to be an ASSERT: finished.first() below is invalid on an empty spy.
        ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; })) << c.what;
        EXPECT_EQ(finished.first().at(0).toBool(), c.delivered) << c.what;
        // A delivery sets the same copied state as a copy, so the button reads "Copied" although
        // the clipboard is not touched.
        EXPECT_EQ(block.copied(), c.delivered) << c.what;
        EXPECT_EQ(block.copyButton()->text(), c.delivered ? "Copied" : "Copy callback") << c.what;
        EXPECT_EQ(log.lines().filter("OAuth callback delivery failed").size(), c.delivered ? 0 : 1) << c.what;
        for (const QString& line : log.lines()) {
            EXPECT_FALSE(line.contains("very-secret")) << line.toStdString();
            EXPECT_FALSE(line.contains("localhost:54545")) << line.toStdString();
        }
    }
    // Each press sends one request.
    EXPECT_EQ(server().requestsTo(path).size(), cases.size());
    EXPECT_TRUE(clipboard.contents.isEmpty()); // a delivery copies nothing
}

} // namespace
} // namespace tolvane
