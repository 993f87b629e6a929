/*
 * Checks the notice that reports a running or failed request, in three stages. The rule tests pass
 * a request and a time to a pure function and compare the text. The widget tests drive a real
 * notice with a manual clock and count the sleepers waiting on it, which shows when the notice
 * ticks and when it rests. The last test draws the loading, failed and retrying rows in both
 * schemes. Budgets and delays are in seconds, clock times in milliseconds.
 */
#include "Snapshot.h"

#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/ProgressNotice.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/Clock.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

using namespace tolvane;

namespace {

using NoticeDisplay = ProgressNotice::Display;
using Loading = ProgressNotice::Loading;
using Failed = ProgressNotice::Failed;
using Hidden = ProgressNotice::Hidden;

const QString kRefreshing = QStringLiteral("Refreshing sessions\u2026");

// Takes the start first and the budget second, the reverse of RequestProgress::start, and the
// units differ: milliseconds, then seconds.
RequestProgress runningSince(qint64 startMs, double budget)
{
    RequestProgress p;
    p.start(budget, startMs);
    return p;
}

// Fills in the usual arguments so that a test names just what it varies. The order is not that of
// display(), which takes the failure and selfTimeout before showsSeconds.
NoticeDisplay show(const RequestProgress& p, qint64 now, double showAfter = 1, bool showsSeconds = true,
    std::optional<QString> failure = std::nullopt, bool selfTimeout = false)
{
    return ProgressNotice::display(p, kRefreshing, QStringLiteral("Mac mini"), failure, showAfter, selfTimeout,
        showsSeconds, now);
}

// The clock is declared before the window and so is destroyed after it. The notice, a child of the
// window, holds a pointer to the clock and may still cancel its wait while it is being deleted.
class ProgressNoticeWidget : public ::testing::Test {
protected:
    ProgressNoticeWidget()
        : notice(new ProgressNotice(&clock))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(notice);
        window.resize(400, 120);
        // The window has to be shown, because a hidden notice does not tick.
        window.show();
    }
    qint64 now() const { return clock.uptimeMs(); }

    ManualClock clock;
    QWidget window;
    ProgressNotice* notice;
};

} // namespace

// The percentage is 95 × elapsed / budget, rounded down and held at 95. After 7.9 s of 60 that is
// 12.5, shown as 12%, and the seconds are cut to 7. The delay includes its end: at 0.9 s the
// notice is hidden, at exactly 1 s it shows. After an hour the percentage still reads 95, while
// the seconds go on counting.
TEST(ProgressNoticeRule, HiddenBeforeTheDelayThenPercentAndSeconds)
{
    const RequestProgress p = runningSince(1000, 60);
    EXPECT_EQ(show(p, 1900), NoticeDisplay(Hidden{}));
    EXPECT_EQ(show(p, 2000), NoticeDisplay(Loading{kRefreshing + QStringLiteral(" 1% \u00B7 1s")}));
    EXPECT_EQ(show(p, 8900), NoticeDisplay(Loading{kRefreshing + QStringLiteral(" 12% \u00B7 7s")}));
    EXPECT_EQ(show(p, 8900, 1, false), NoticeDisplay(Loading{kRefreshing + QStringLiteral(" 12%")}));
    EXPECT_EQ(show(p, 1000 + 3'600'000), NoticeDisplay(Loading{kRefreshing + QStringLiteral(" 95% \u00B7 3600s")}));
    // Shown at once with no delay, also at 0%; a start in the future reads 0% and 0s.
    EXPECT_EQ(show(p, 1000, 0), NoticeDisplay(Loading{kRefreshing + QStringLiteral(" 0% \u00B7 0s")}));
    EXPECT_EQ(show(p, 500, 0), NoticeDisplay(Loading{kRefreshing + QStringLiteral(" 0% \u00B7 0s")}));
}

// The delay of 0 matters: hiding then comes from the phase, idle or succeeded, and not from
// waiting.
TEST(ProgressNoticeRule, NothingOutsideARunWithoutAFailure)
{
    RequestProgress p;
    EXPECT_EQ(show(p, 9000, 0), NoticeDisplay(Hidden{}));
    p.start(10, 0);
    p.succeed();
    EXPECT_EQ(show(p, 9000, 0), NoticeDisplay(Hidden{}));
    // Running without a start time: hidden behind a delay, 0% without one.
    RequestProgress unstarted;
    // The fields are set by hand because start() would record a start time, and this case needs a
    // running request without one.
    unstarted.phase = RequestProgress::Phase::running;
    unstarted.budget = 10;
    EXPECT_EQ(show(unstarted, 9000, 1), NoticeDisplay(Hidden{}));
    EXPECT_EQ(show(unstarted, 9000, 0), NoticeDisplay(Loading{kRefreshing + QStringLiteral(" 0% \u00B7 0s")}));
}

TEST(ProgressNoticeRule, FailuresAndSelfTimeout)
{
    // The timeout begins at exactly 2500 ms; one millisecond earlier the notice still loads at
    // 94%. The sentence rounds the 2.5 s budget to 3 s. With selfTimeout off, the same request
    // keeps loading past its budget.
    RequestProgress p = runningSince(0, 2.5);
    EXPECT_EQ(show(p, 2500, 1, true, std::nullopt, true),
        NoticeDisplay(Failed{QStringLiteral("Mac mini didn't answer in 3 s."), std::nullopt}));
    EXPECT_EQ(show(p, 2499, 1, true, std::nullopt, true), NoticeDisplay(Loading{kRefreshing + QStringLiteral(" 94% \u00B7 2s")}));
    EXPECT_EQ(show(p, 9000, 1, true), NoticeDisplay(Loading{kRefreshing + QStringLiteral(" 95% \u00B7 9s")}));

    const QString failure = QStringLiteral("Tolvane is not answering.");
    // A failure passed in during a run is shown with that run's percentage: 95 × 1 / 2.5 = 38.
    // Once the request itself has failed there is no run left, so the percentage goes.
    EXPECT_EQ(show(p, 1000, 1, true, failure), NoticeDisplay(Failed{failure, 38}));
    p.fail(failure);
    EXPECT_EQ(show(p, 1000, 1, true, failure), NoticeDisplay(Failed{failure, std::nullopt}));

    EXPECT_EQ(ProgressNotice::failureLine(failure, std::nullopt, false), failure);
    EXPECT_EQ(ProgressNotice::failureLine(failure, std::nullopt, true), failure + QStringLiteral(" Retrying\u2026"));
    // A percentage is enough to add the retrying text, even with the flag off.
    EXPECT_EQ(ProgressNotice::failureLine(failure, 38, false), failure + QStringLiteral(" Retrying\u2026 38%"));
}

TEST_F(ProgressNoticeWidget, TicksOnlyWhileItShowsARunningRequest)
{
    const qint64 start = now();
    // The braces are filled by position: message, machine name, failure, retrying flag, delay,
    // self-timeout, seconds shown, retry action. Two neighbouring flags swapped would still
    // compile.
    notice->setNotice(runningSince(start, 60), {kRefreshing, QStringLiteral("Mac mini"), std::nullopt, false, 1, false,
                                                   true, {}});
    // Before the delay: hidden, takes no space, one wake-up waiting for the delay.
    EXPECT_EQ(notice->currentDisplay(), NoticeDisplay(Hidden{}));
    EXPECT_EQ(notice->sizeHint().height(), 0);
    EXPECT_EQ(clock.pendingSleepers(), 1);
    clock.advance(900);
    EXPECT_EQ(notice->currentDisplay(), NoticeDisplay(Hidden{}));
    clock.advance(100);
    EXPECT_EQ(notice->currentDisplay(), NoticeDisplay(Loading{kRefreshing + QStringLiteral(" 1% \u00B7 1s")}));
    auto* row = notice->findChild<QWidget*>(QStringLiteral("progress-notice-loading"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_GT(notice->sizeHint().height(), 0);

    // The clock goes 1000 + 6750 + 150 = 7900 ms. At 7.75 s the percentage is 12.3 and at 7.9 s it
    // is 12.5, so the row drawn at the last tick already reads 12% and 7s.
    clock.advance(6750); // 7.75 s: the last tick before 7.9 s
    clock.advance(150);
    EXPECT_EQ(now() - start, 7900);
    EXPECT_EQ(notice->currentDisplay(), NoticeDisplay(Loading{kRefreshing + QStringLiteral(" 12% \u00B7 7s")}));
    EXPECT_EQ(row->accessibleName(), kRefreshing + QStringLiteral(" 12% \u00B7 7s"));
    EXPECT_EQ(clock.pendingSleepers(), 1);

    // Hidden by its window: no timer; shown again: ticking resumes.
    window.hide();
    // Hiding the window must cancel the wait and not just skip the drawing, or the notice would
    // keep waking up unseen.
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_FALSE(notice->isTicking());
    window.show();
    EXPECT_EQ(clock.pendingSleepers(), 1);

    // The progress is copied, changed and set again. setProgress leaves the message and the other
    // settings from setNotice in place.
    RequestProgress done = notice->progress();
    done.succeed();
    notice->setProgress(done);
    EXPECT_EQ(notice->currentDisplay(), NoticeDisplay(Hidden{}));
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_EQ(notice->sizeHint().height(), 0);
}

// The failure text comes from the request itself, since the notice is given none, and the retrying
// flag adds the ending. Clicking Retry just calls the action: the new run appears when the caller
// starts the request and passes it to setProgress.
TEST_F(ProgressNoticeWidget, RetryLineAfterAFailure)
{
    int retries = 0;
    RequestProgress p = runningSince(now(), 30);
    p.fail(QStringLiteral("Couldn't reach Mac mini: offline."));
    notice->setNotice(p, {QStringLiteral("Loading history\u2026"), QStringLiteral("Mac mini"), std::nullopt, true, 0, false,
                             false, [&] { ++retries; }});
    auto* text = notice->findChild<DesignLabel*>(QStringLiteral("progress-notice-failure-text"));
    auto* retry = notice->findChild<TNPillButton*>(QStringLiteral("progress-notice-retry"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Couldn't reach Mac mini: offline. Retrying\u2026"));
    EXPECT_TRUE(retry->isVisible());
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_EQ(clock.pendingSleepers(), 0); // a failed request does not tick
    retry->click();
    EXPECT_EQ(retries, 1);

    // The retry runs: the failure text stays with the running percent, Retry is disabled.
    p.start(30, now());
    notice->setProgress(p);
    EXPECT_EQ(text->text(), QStringLiteral("Couldn't reach Mac mini: offline. Retrying\u2026 0%"));
    EXPECT_FALSE(retry->isEnabled());
    clock.advance(15000);
    // Half of the 30 s budget gives 95 × 0.5 = 47.5, shown as 47%. The failure message outlives
    // start(), and success then hides the row.
    EXPECT_EQ(text->text(), QStringLiteral("Couldn't reach Mac mini: offline. Retrying\u2026 47%"));
    p.succeed();
    notice->setProgress(p);
    EXPECT_EQ(notice->currentDisplay(), NoticeDisplay(Hidden{}));
}

// The request is still in its running phase here, yet the notice treats it as failed: Retry is
// enabled and the ticking stops, although nobody called fail().
TEST_F(ProgressNoticeWidget, SelfTimeoutShowsTheTimeoutSentence)
{
    notice->setNotice(runningSince(now(), 2.5),
        {kRefreshing, QStringLiteral("Mac mini"), std::nullopt, false, 0, true, false, [] {}});
    clock.advance(2500);
    EXPECT_EQ(notice->currentDisplay(), NoticeDisplay(Failed{QStringLiteral("Mac mini didn't answer in 3 s."), std::nullopt}));
    auto* retry = notice->findChild<TNPillButton*>(QStringLiteral("progress-notice-retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_EQ(clock.pendingSleepers(), 0); // nothing more can change
}

TEST_F(ProgressNoticeWidget, WithoutRetryActionNoButton)
{
    RequestProgress p;
    // A message alone is enough to show a failure; the request was not started. The retry button
    // exists even without an action, but stays hidden.
    p.failureMessage = QStringLiteral("Failed.");
    notice->setNotice(p, {kRefreshing, QString(), std::nullopt, false, 0, false, false, {}});
    auto* retry = notice->findChild<TNPillButton*>(QStringLiteral("progress-notice-retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_FALSE(retry->isVisible());
    EXPECT_EQ(notice->currentDisplay(), NoticeDisplay(Failed{QStringLiteral("Failed."), std::nullopt}));
}

TEST_F(ProgressNoticeWidget, DestroyedWhileWaitingIsSafe)
{
    notice->setNotice(runningSince(now(), 60), {kRefreshing, QString(), std::nullopt, false, 0, false, true, {}});
    EXPECT_EQ(clock.pendingSleepers(), 1);
    // Deleting the notice also takes it out of the window's children, so the window will not
    // delete it again. Its wait has to go with it: the clock advance that follows would otherwise
    // wake a destroyed object.
    delete notice;
    EXPECT_EQ(clock.pendingSleepers(), 0);
    clock.advance(1000);
}

TEST(ProgressNoticeSnapshots, LoadingAndFailureRowsInLightAndDark)
{
    ManualClock clock;
    QWidget panel;
    auto* column = new QVBoxLayout(&panel);
    auto* loading = new ProgressNotice(&clock);
    auto* failed = new ProgressNotice(&clock);
    auto* retrying = new ProgressNotice(&clock);
    column->addWidget(loading);
    column->addWidget(failed);
    column->addWidget(retrying);
    column->addStretch();
    // The start lies 7.9 s before the current clock time and the clock is not advanced, so both
    // schemes draw the same text, 12% and 7s.
    RequestProgress running = runningSince(clock.uptimeMs() - 7900, 60);
    loading->setNotice(running, {kRefreshing, QString(), std::nullopt, false, 1, false, true, {}});
    RequestProgress failure = running;
    failure.fail(QStringLiteral("Tolvane is not answering. Your last view is kept."));
    failed->setNotice(failure, {kRefreshing, QString(), std::nullopt, false, 1, false, true, [] {}});
    // Copied from the failed request, so it keeps the failure message through start(). At 20 s of
    // 60 the retry line reads 31%, from 95 / 3 = 31.7.
    RequestProgress again = failure;
    again.start(60, clock.uptimeMs() - 20000);
    retrying->setNotice(again, {kRefreshing, QString(), std::nullopt, true, 1, false, true, [] {}});
    panel.setAutoFillBackground(true);
    DesignQtPalette::follow(&panel);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QImage image = test::snapshot(&panel, QStringLiteral("progress-notice"), scheme, QSize(460, 180));
        EXPECT_EQ(image.size(), QSize(460, 180) * panel.devicePixelRatioF());
    }
}
