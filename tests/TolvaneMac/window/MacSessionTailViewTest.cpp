// The view-only tail against a stand-in server on a manual clock: what a good
// answer shows, that an answer for another session or of another shape is a
// failure that clears the text, the placeholders, polling every 2 seconds
// after each read without overlapping, no reads while the window is not
// active, and Copy.
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/header/SceneActivitySource.h"
#include "TolvaneMac/window/MacSessionTailView.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

const QString kTail = QStringLiteral("/api/home/tail");

// Builds the body of one tail answer. The defaults describe a pane answer for session s-1 that has
// been idle for 3 seconds, and that id must stay equal to the one in target. A null idle value
// leaves idleSec out of the object instead of sending a JSON null.
QJsonObject tailAnswer(const QString& tail, const QString& source = "pane", const QJsonValue& idle = 3,
                       const QString& id = "s-1")
{
    QJsonObject o{{"ok", true}, {"machine", "studio"}, {"cli", "claude"}, {"id", id},
                  {"source", source}, {"tail", tail}, {"observedAt", "2026-12-17T10:00:00Z"}};
    if (!idle.isNull()) o.insert("idleSec", idle);
    return o;
}

// Two kinds of time meet here: the poll period runs on the manual clock, while requests and
// answers travel in real time. A test therefore advances the clock to make a read due and then
// waits for its effect.
class MacSessionTailViewTest : public test::HomesimTest {
protected:
    void TearDown() override
    {
        // The view holds pointers to the clock, scene and clipboard and a callback that captures
        // the fixture, so it is destroyed before the base class takes down the rest.
        view.reset();
        test::HomesimTest::TearDown();
    }
    // The route must be scripted before this call, because a view opened while active reads at
    // once.
    MacSessionTailView& open(bool active = true)
    {
        // Set before the view is built, so that a view opened inactive does not begin with a read.
        scene.setActive(active);
        MacSessionTailView::Services services;
        services.clock = &clock;
        services.scene = &scene;
        services.clipboard = &clipboard;
        services.machineName = QStringLiteral("Studio Mac mini");
        services.cliName = QStringLiteral("Claude Code");
        const APIClient client(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        view = std::make_unique<MacSessionTailView>(target, SessionAccessService(client), [this] { ++closes; }, services);
        view->resize(720, 480);
        view->show();
        return *view;
    }
    // Counts requests that reached the server, so a read still waiting for its answer is already
    // included.
    int reads() { return int(server().requestsTo(kTail).size()); }
    // Returns at once when no read is running. A test that needs a new answer first waits for a
    // sign of that read. The ASSERT leaves just this helper, not the calling test.
    void settle()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !view->isRefreshing(); }));
    }
    void snapshot(const QString& name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
        QDir().mkpath(dir);
        view->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    const SessionAccessTarget target{MachineID("studio"), CLIKind("claude"), QStringLiteral("s-1"), QStringLiteral("Nightly backup")};
    ManualClock clock;
    ManualSceneActivity scene{true};
    test::FakeClipboard clipboard;
    int closes = 0;
    std::unique_ptr<MacSessionTailView> view;
};

TEST_F(MacSessionTailViewTest, AGoodAnswerShowsItsTextSourceAndIdleTimeAndCopiesExactlyTheTail)
{
    // Leading spaces, a tab, non-ASCII characters and a final newline are all in the text, so
    // trimming or converting it would break the comparisons with the view and the clipboard.
    const QString text = QStringLiteral("$ make backup\n  copying 12 files\u2026\n\tdone \u2713\n");
    // An idle time of 0 is a value, not a missing one: the label must read "idle 0s" and stay
    // visible.
    server().script("GET", kTail, homesim::SimResponse::json(tailAnswer(text, "pane", 0)));
    MacSessionTailView& v = open();
    EXPECT_EQ(v.titleLabel()->text(), QStringLiteral("View only \u2014 Nightly backup"));
    EXPECT_EQ(v.windowTitle(), v.titleLabel()->text());
    EXPECT_EQ(v.subtitleLabel()->text(), QStringLiteral("Studio Mac mini \u00B7 Claude Code \u00B7 never attaches or moves the session"));
    settle();
    ASSERT_TRUE(v.snapshot());
    EXPECT_EQ(v.text()->toPlainText(), text);
    EXPECT_TRUE(v.text()->isReadOnly());
    EXPECT_EQ(v.statusLabel()->text(), QStringLiteral("Live pane"));
    EXPECT_EQ(v.idleLabel()->text(), QStringLiteral("\u00B7 idle 0s"));
    EXPECT_TRUE(v.idleLabel()->isVisible());
    EXPECT_FALSE(v.pausedLabel()->isVisible());
    EXPECT_FALSE(v.errorBanner()->isVisible());
    const homesim::SimRequest request = server().requestsTo(kTail).first();
    EXPECT_EQ(request.queryValue("machine"), "studio");
    EXPECT_EQ(request.queryValue("cli"), "claude");
    EXPECT_EQ(request.queryValue("id"), "s-1");
    snapshot(QStringLiteral("tail-view-pane"));

    ASSERT_TRUE(v.copyButton()->isEnabled());
    QTest::mouseClick(v.copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.contents, text) << "the tail, not the status or title";

    QTest::mouseClick(v.findChild<QPushButton*>("tail-close"), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

TEST_F(MacSessionTailViewTest, FailuresClearTheTextAndNameTheRoute)
{
    struct Case {
        const char* name;
        homesim::SimResponse answer;
        QString bannerStart;
    };
    QJsonObject refused = tailAnswer("secret old output");
    refused.insert("ok", false);
    QJsonObject badSource = tailAnswer("x", "screen");
    QJsonObject noObserved = tailAnswer("x");
    noObserved.remove("observedAt");
    // The first four cases are valid JSON with status 200 and share this exact message. The last
    // two are checked by their common prefix, as the detail after it differs.
    const QString shape = QStringLiteral("View-only refresh failed: Unexpected response shape from /api/home/tail");
    const Case cases[] = {
        {"another session", homesim::SimResponse::json(tailAnswer("other output", "pane", 1, "s-2")), shape},
        {"ok false", homesim::SimResponse::json(refused), shape},
        {"unknown source", homesim::SimResponse::json(badSource), shape},
        {"no observedAt", homesim::SimResponse::json(noObserved), shape},
        {"not JSON", homesim::SimResponse::html("<html>restarting</html>", 200), QStringLiteral("View-only refresh failed: ")},
        {"HTTP 500", homesim::SimResponse::error(500, QStringLiteral("tmux is gone")), QStringLiteral("View-only refresh failed: ")},
    };
    server().script("GET", kTail, homesim::SimResponse::json(tailAnswer("good output")));
    MacSessionTailView& v = open();
    settle();
    ASSERT_EQ(v.text()->toPlainText(), QStringLiteral("good output"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        server().script("GET", kTail, c.answer);
        clock.advance(MacSessionTailView::pollIntervalMs);
        // Waiting for the error first keeps settle() from passing on the idle state that existed
        // before this read.
        ASSERT_TRUE(test::waitUntil([&] { return v.error().has_value(); }));
        settle();
        EXPECT_TRUE(v.error()->startsWith(c.bannerStart)) << v.error()->toStdString();
        EXPECT_TRUE(v.errorBanner()->isVisible());
        EXPECT_FALSE(v.snapshot());
        EXPECT_TRUE(v.text()->toPlainText().isEmpty()) << "no stale output beside a failure";
        EXPECT_EQ(v.statusLabel()->text(), QStringLiteral("Waiting for output"));
        EXPECT_EQ(v.placeholderTitle()->text(), QStringLiteral("Waiting for output"));
        EXPECT_FALSE(v.copyButton()->isEnabled());
        EXPECT_TRUE(log.contains("DROVANIX view-only refresh failed: "));
        // The next good read restores the text and removes the banner.
        server().script("GET", kTail, homesim::SimResponse::json(tailAnswer("good output")));
        clock.advance(MacSessionTailView::pollIntervalMs);
        // The failure emptied the snapshot, so a value here can only come from the new read.
        ASSERT_TRUE(test::waitUntil([&] { return v.snapshot().has_value(); }));
        EXPECT_FALSE(v.error());
        EXPECT_EQ(v.text()->toPlainText(), QStringLiteral("good output"));
    }
    snapshot(QStringLiteral("tail-view-restored"));
}

TEST_F(MacSessionTailViewTest, PlaceholdersFollowTheSourceAndAnEmptyCopyIsRefused)
{
    // The null idle value produces an answer without idleSec.
    server().script("GET", kTail, homesim::SimResponse::json(tailAnswer("", "none", QJsonValue())));
    MacSessionTailView& v = open();
    settle();
    ASSERT_TRUE(v.snapshot());
    EXPECT_EQ(v.placeholderTitle()->text(), QStringLiteral("No output available"));
    auto* eye = v.findChild<SymbolView*>(QStringLiteral("tail-placeholder-symbol"));
    ASSERT_TRUE(eye) << "the eye is drawn, not an emoji";
    EXPECT_EQ(eye->symbol(), "eye");
    EXPECT_EQ(v.statusLabel()->text(), QStringLiteral("No output"));
    EXPECT_FALSE(v.idleLabel()->isVisible()) << "no idleSec, no idle text";
    EXPECT_FALSE(v.copyButton()->isEnabled());
    // Called directly because the Copy button is disabled and would ignore a click. The refusal
    // must also hold for callers that bypass the button.
    v.copyTail();
    EXPECT_EQ(v.error(), QStringLiteral("There is no session output to copy yet."));
    EXPECT_TRUE(clipboard.contents.isEmpty());
    snapshot(QStringLiteral("tail-view-no-output"));

    server().script("GET", kTail, homesim::SimResponse::json(tailAnswer("", "transcript")));
    clock.advance(MacSessionTailView::pollIntervalMs);
    // A snapshot from the first read already exists, so the wait has to look at its source to
    // recognise the second answer.
    ASSERT_TRUE(test::waitUntil([&] { return v.snapshot() && v.snapshot()->source == SessionTailSource::transcript; }));
    EXPECT_EQ(v.placeholderTitle()->text(), QStringLiteral("Waiting for output"));
    EXPECT_EQ(v.statusLabel()->text(), QStringLiteral("Saved history snapshot \u2014 not a live screen"));
    EXPECT_FALSE(v.error()) << "a good read clears the copy notice";

    // Text and status are decided separately: the tail is shown although the source is "none",
    // while the status line still follows the source.
    server().script("GET", kTail, homesim::SimResponse::json(tailAnswer("kept text", "none")));
    clock.advance(MacSessionTailView::pollIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return v.text()->toPlainText() == QStringLiteral("kept text"); }));
    EXPECT_EQ(v.statusLabel()->text(), QStringLiteral("No output"));
}

TEST_F(MacSessionTailViewTest, ReadsComeTwoSecondsAfterEachOtherAndNeverOverlap)
{
    server().routeJson("GET", kTail, tailAnswer("steady"));
    MacSessionTailView& v = open();
    settle();
    EXPECT_EQ(reads(), 1) << "one read at once";
    // 1,999 ms is one short of the period, so the count stays at 1; the single millisecond further
    // down completes 2,000 and releases the second read.
    clock.advance(1'999);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads(), 1);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return reads() == 2; }));
    settle();

    // A slow answer stretches the period; Refresh during it sends nothing.
    server().script("GET", kTail, homesim::SimResponse::json(tailAnswer("slow")).withDelay(600));
    clock.advance(MacSessionTailView::pollIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return v.isRefreshing(); }));
    ASSERT_TRUE(test::waitUntil([&] { return reads() == 3; }));
    QTest::mouseClick(v.refreshButton(), Qt::LeftButton);
    // The 600 ms delay is real time, so a whole poll period can pass on the manual clock while the
    // answer is still out. The 100 ms wait below ends well before that answer.
    clock.advance(MacSessionTailView::pollIntervalMs);
    QTest::qWait(100);
    EXPECT_EQ(reads(), 3) << "no second read while one is out";
    settle();
    EXPECT_EQ(v.text()->toPlainText(), QStringLiteral("slow"));
    // The 2,000 ms that went by during the slow read must not count. Measured from its end, 1,999
    // is still too early and one more millisecond makes the fourth read due.
    clock.advance(1'999);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads(), 3) << "the 2 s count from the end of the slow read";
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return reads() == 4; }));
}

TEST_F(MacSessionTailViewTest, AnInactiveWindowReadsNothingUntilItReturnsOrRefreshIsPressed)
{
    server().routeJson("GET", kTail, tailAnswer("while away"));
    MacSessionTailView& v = open(false);
    clock.advance(10'000);
    // A request that must not happen cannot be waited for, so a short real wait gives a wrong one
    // time to arrive.
    QTest::qWait(50);
    EXPECT_EQ(reads(), 0);
    EXPECT_TRUE(v.pausedLabel()->isVisible());
    EXPECT_EQ(v.placeholderTitle()->text(), QStringLiteral("Waiting for output"));
    snapshot(QStringLiteral("tail-view-paused"));

    // Refresh works while the window is inactive, but it causes one read and leaves the timer
    // stopped: the ten seconds that follow would cover five periods.
    QTest::mouseClick(v.refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return v.snapshot().has_value(); }));
    EXPECT_EQ(reads(), 1);
    clock.advance(10'000);
    QTest::qWait(50);
    EXPECT_EQ(reads(), 1) << "Refresh does not start polling";

    scene.setActive(true);
    ASSERT_TRUE(test::waitUntil([&] { return reads() == 2; })) << "a read at once on return";
    EXPECT_FALSE(v.pausedLabel()->isVisible());
    settle();
    scene.setActive(false);
    clock.advance(10'000);
    QTest::qWait(50);
    EXPECT_EQ(reads(), 2);
    EXPECT_EQ(v.text()->toPlainText(), QStringLiteral("while away")) << "the last snapshot stays";
}

} // namespace
