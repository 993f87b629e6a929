// The sign-in session's bookkeeping with a fake runner (no window, no
// browser): one sign-in at a time, a superseded caller answered "cancelled"
// at once, late reports dropped, a refused start, and return links from
// outside taken only while a sign-in waits and only for the return paths.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"
#include "TolvaneKit/web/connections/GoogleWebAuthSession.h"

#include "support/FakePlatform.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

class FakeSignInRunner final : public GoogleWebAuthRunner {
public:
    bool start(QUrl authURL, QString callbackScheme, quint64 generation, Deliver deliver) override
    {
        started.append(authURL);
        schemes.append(callbackScheme);
        generations.append(generation);
        delivers.append(std::move(deliver));
        return accepts;
    }
    void cancel() override { ++cancels; }
    bool returnsFromOutside() const override { return true; }

    bool accepts = true;
    QList<QUrl> started;
    QStringList schemes;
    QList<quint64> generations;
    QList<Deliver> delivers;
    int cancels = 0;
};

const QUrl kRunnerAuth(QStringLiteral("https://accounts.google.com/o/oauth2/auth?state=s1"));
const QString kRunnerCancelled = QStringLiteral("Google sign-in was cancelled. Tap Connect Google when you are ready.");

class GoogleSignInSessionRunner : public ::testing::Test {
protected:
    void SetUp() override { session.setRunner(&runner); }
    GoogleWebAuthSession session;
    FakeSignInRunner runner;
};

} // namespace

TEST_F(GoogleSignInSessionRunner, ASecondSignInCancelsTheFirstAtOnceAndItsLateReportIsDropped)
{
    std::optional<GoogleCallbackResult> first;
    std::optional<GoogleCallbackResult> second;
    auto firstTask = [&]() -> QCoro::Task<void> { first = co_await session.authenticate(kRunnerAuth, "tolvane"); };
    auto secondTask = [&]() -> QCoro::Task<void> { second = co_await session.authenticate(kRunnerAuth, "tolvane"); };
    QCoro::Task<void> a = firstTask();
    ASSERT_EQ(runner.generations, QList<quint64>{1});
    EXPECT_TRUE(session.isPending());
    QCoro::Task<void> b = secondTask();
    // The first caller is answered before the second sign-in has even been shown for long.
    test::runTask(std::move(a));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->ok);
    EXPECT_EQ(first->reason, "cancelled");
    EXPECT_EQ(first->message, kRunnerCancelled);
    EXPECT_EQ(runner.cancels, 1);
    ASSERT_EQ(runner.generations, (QList<quint64>{1, 2}));
    EXPECT_EQ(session.pendingGeneration(), 2u);

    // The first runner's late report answers nobody; the second's answers the second caller.
    runner.delivers[0](1, GoogleCallbackResult{true, QStringLiteral("late@b"), std::nullopt, std::nullopt});
    EXPECT_FALSE(second);
    EXPECT_EQ(session.pendingGeneration(), 2u);
    runner.delivers[1](2, GoogleCallbackResult{true, QStringLiteral("a@b"), std::nullopt, std::nullopt});
    test::runTask(std::move(b));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->ok);
    EXPECT_EQ(second->email, "a@b");
    EXPECT_FALSE(session.isPending());
    // Generation 0 and an answered generation change nothing.
    session.complete(0, GoogleCallbackResult{});
    session.complete(2, GoogleCallbackResult{});
    EXPECT_EQ(session.sessionGeneration(), 2u);
    EXPECT_EQ(runner.schemes, QStringList({"tolvane", "tolvane"}));
}

TEST_F(GoogleSignInSessionRunner, ARefusedStartAnswersItsSentenceAfterTheCallerWaits)
{
    runner.accepts = false;
    const GoogleCallbackResult result = test::runTask(session.authenticate(kRunnerAuth, "tolvane"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "start_failed");
    EXPECT_EQ(result.message, "Could not open the Google sign-in window. Tap Connect Google again.");
    EXPECT_FALSE(session.isPending());

    // An address that may not be opened never reaches the runner.
    runner.accepts = true;
    const GoogleCallbackResult refused = test::runTask(session.authenticate(QUrl("http://accounts.example.com/auth"), "tolvane"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(runner.started.size(), 1);
}

TEST_F(GoogleSignInSessionRunner, AReturnFromOutsideIsTakenOnlyWhileASignInWaitsAndOnlyForTheReturnPaths)
{
    Log::Capture log;
    // Nothing waits: the link changes nothing and its query is not logged.
    EXPECT_FALSE(session.acceptReturn(QUrl("tolvane://connections/google/done?ok=1&email=secret@b")));
    EXPECT_FALSE(log.lines().join("\n").contains("secret@b"));

    std::optional<GoogleCallbackResult> outcome;
    auto signIn = [&]() -> QCoro::Task<void> { outcome = co_await session.authenticate(kRunnerAuth, "tolvane"); };
    QCoro::Task<void> task = signIn();
    const QList<QUrl> refused{
        QUrl("tolvane://elsewhere/google/done?ok=1&email=x@b"),
        QUrl("tolvane://connections/google/other?ok=1&email=x@b"),
        QUrl("tolvane://connections/drive/done?ok=1"),
        QUrl("https://connections/google/done?ok=1&email=x@b"),
        QUrl("tolvane://google/elsewhere?ok=1"),
    };
    for (const QUrl& link : refused) {
        SCOPED_TRACE(link.toString().toStdString());
        EXPECT_FALSE(session.acceptReturn(link));
    }
    test::waitUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_FALSE(outcome);
    EXPECT_TRUE(session.isPending());
    EXPECT_FALSE(log.lines().join("\n").contains("x@b"));

    EXPECT_TRUE(session.acceptReturn(QUrl("tolvane://google/done?ok=1&email=a@b")));
    test::runTask(std::move(task));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->ok);
    EXPECT_EQ(outcome->email, "a@b");
    // Answered: a second copy of the link is dropped.
    EXPECT_FALSE(session.acceptReturn(QUrl("tolvane://google/done?ok=1&email=a@b")));
}

TEST_F(GoogleSignInSessionRunner, CancelPendingAnswersCancelledAndTheBrowserRunnerIsChosenWhenAnOpenerIsSet)
{
    std::optional<GoogleCallbackResult> outcome;
    auto signIn = [&]() -> QCoro::Task<void> { outcome = co_await session.authenticate(kRunnerAuth, "tolvane"); };
    QCoro::Task<void> task = signIn();
    session.cancelPending();
    test::runTask(std::move(task));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->message, kRunnerCancelled);

    // Without a runner of the test's: the system browser gets the https address.
    test::FakeURLOpener opener;
    GoogleWebAuth::setBrowserOpener(&opener);
    GoogleWebAuthSession browser;
    std::optional<GoogleCallbackResult> fromBrowser;
    auto browserSignIn = [&]() -> QCoro::Task<void> { fromBrowser = co_await browser.authenticate(kRunnerAuth, "tolvane"); };
    QCoro::Task<void> browserTask = browserSignIn();
    ASSERT_EQ(opener.opened, QList<QUrl>{kRunnerAuth});
    EXPECT_FALSE(browser.window());
    EXPECT_TRUE(browser.acceptReturn(QUrl("tolvane://connections/google/done?ok=0&reason=access_denied")));
    test::runTask(std::move(browserTask));
    GoogleWebAuth::setBrowserOpener(nullptr);
    ASSERT_TRUE(fromBrowser);
    EXPECT_FALSE(fromBrowser->ok);
    EXPECT_EQ(fromBrowser->message, kRunnerCancelled);

    // A loopback http address is never handed to the browser: the start fails.
    GoogleWebAuth::setBrowserOpener(&opener);
    const GoogleCallbackResult plain = test::runTask(browser.authenticate(QUrl("http://127.0.0.1:9/demo/google/sign-in"), "tolvane"));
    GoogleWebAuth::setBrowserOpener(nullptr);
    EXPECT_EQ(plain.reason, "start_failed");
    EXPECT_EQ(opener.opened.size(), 1);
}
