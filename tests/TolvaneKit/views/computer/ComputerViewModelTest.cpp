// The Computer screen's model against the stand-in server's demo computers:
// the slot shown first, links before the first answer, streams that follow
// the slots' states, the actions' messages and one action per slot.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/views/computer/ComputerViewModel.h"
#include "homesim/demo/ComputerDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

namespace tolvane {
namespace {

const QString kViewModelStatusPath = QStringLiteral("/api/home/computer/status");

// Tests get their model from make() and read the demo's answers unless they script one. A scripted
// answer serves one request, after which the demo answers again; the restart and failed-poll tests
// depend on that.
class ComputerViewModelTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // Must be set before the demo is installed. With no start delay, a slot that was turned on
        // reports ready at the next refresh instead of after a real wait.
        qputenv("TOLVANE_HOMESIM_COMPUTER_START_MS", "0");
        HomesimTest::SetUp();
        homesim::installComputerDemo(server(), [](homesim::DemoHandler h) { return h; });
    }
    void TearDown() override
    {
        // The model goes first, while the server, the session and the clock it works with still
        // exist.
        model.reset();
        HomesimTest::TearDown();
        qunsetenv("TOLVANE_HOMESIM_COMPUTER_START_MS");
    }
    ComputerViewModel& make(std::optional<int> openSlot = std::nullopt)
    {
        const APIClient api(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        // Assigning destroys the model from an earlier make(), so a reference returned before this
        // call must not be used afterwards. The model gets raw pointers to the session and clock
        // members.
        model = std::make_unique<ComputerViewModel>(ComputerClient(api, &session), openSlot, &clock);
        return *model;
    }
    void answerStatus(const char* json)
    {
        // Text that does not parse becomes an empty object, so a typo in a case would act like an
        // answer without "ok" and not like a parse failure.
        server().script("GET", kViewModelStatusPath, homesim::SimResponse::json(QJsonDocument::fromJson(json).object()));
    }
    int hits(const QString& path) const { return const_cast<ComputerViewModelTest*>(this)->server().hitCount(path); }

    // The session and clock are declared before the model, so even plain member destruction, which
    // runs in reverse, removes the model first.
    URLSession session;
    ManualClock clock;
    std::unique_ptr<ComputerViewModel> model;
};

TEST_F(ComputerViewModelTest, FirstSlotNeedsYouThenAgentThenReady)
{
    struct Case {
        const char* answer;
        int slot;
    };
    // Each case sets one rule against the next. Slot 3 wins the first although it is off, because
    // a person is needed there; the agent in slot 2 then beats the ready slot 1; ready slot 3
    // beats slot 1, which is off; with no usable statuses the choice falls back to slot 1.
    const QList<Case> cases{
        {R"({"ok": true, "computers": [{"slot": 1, "state": "ready", "controller": "agent"}, {"slot": 2, "state": "ready"},
            {"slot": 3, "state": "off", "needsHuman": {"kind": "captcha"}}]})", 3},
        {R"({"ok": true, "computers": [{"slot": 1, "state": "ready"}, {"slot": 2, "state": "ready", "controller": "agent"}]})", 2},
        {R"({"ok": true, "computers": [{"slot": 1, "state": "off"}, {"slot": 3, "state": "ready"}]})", 3},
        {R"({"computers": [{"slot": 2, "state": "ready"}]})", 1}, // no "ok": no slot statuses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        answerStatus(c.answer);
        ComputerViewModel& m = make();
        test::runTask(m.refresh());
        EXPECT_EQ(m.activeSlot(), c.slot);
        ASSERT_NE(m.viewers().existing(c.slot), nullptr);
        // current() can be null, as when the answer held no statuses. A slot may be shown without
        // a stream: in the first case slot 3 is chosen but off, so its stream must stay inactive.
        const bool ready = m.current() && m.current()->stateWord() == "ready";
        EXPECT_EQ(m.viewers().existing(c.slot)->stream().isActive(), ready);
    }
    // A screen opened for slot 3 when the answer has no slot 3 shows slot 1.
    answerStatus(R"({"ok": true, "computers": [{"slot": 1, "state": "off"}, {"slot": 2, "state": "off"}]})");
    ComputerViewModel& opened = make(3);
    test::runTask(opened.refresh());
    EXPECT_EQ(opened.activeSlot(), 1);
}

TEST_F(ComputerViewModelTest, ALinkBeforeTheFirstAnswerWins)
{
    ComputerViewModel& m = make(3);
    // The link replaces the slot 3 given at construction and is held until the first answer
    // decides whether it can be shown.
    m.open(2);
    EXPECT_FALSE(m.viewers().existing(2)) << "nothing is shown before an answer";
    test::runTask(m.refresh());
    EXPECT_EQ(m.activeSlot(), 2);
    EXPECT_TRUE(m.viewers().existing(2)->stream().isActive()) << "the demo's slot 2 is ready";

    // After an answer without the asked slot, slot 1.
    answerStatus(R"({"ok": true, "computers": [{"slot": 1, "state": "ready"}]})");
    test::runTask(m.refresh());
    m.open(3);
    EXPECT_EQ(m.activeSlot(), 1);
    // 0 and 4 lie outside the slots 1 to 3, so both calls leave the shown slot alone and create no
    // viewer.
    m.select(0);
    m.select(4);
    EXPECT_EQ(m.activeSlot(), 1);
    // Slot 2 is still listed although the latest answer left it out: an opened viewer is kept.
    EXPECT_EQ(m.viewers().openedSlots(), (QList<int>{1, 2}));
}

TEST_F(ComputerViewModelTest, StreamsFollowReadyAndOff)
{
    ComputerViewModel& m = make(2);
    test::runTask(m.refresh());
    m.select(1);
    // Both references are held across turning off and on, which works because a slot keeps its
    // viewer and the same stream goes inactive and active again.
    ComputerStreamModel& two = m.viewers().existing(2)->stream();
    ComputerStreamModel& one = m.viewers().existing(1)->stream();
    EXPECT_TRUE(two.isActive()) << "an opened slot stays connected while another is shown";
    EXPECT_TRUE(one.isActive());
    EXPECT_EQ(m.rememberedAgents().value(1).id, "codex-release-7");

    m.turnOff(2);
    ASSERT_TRUE(test::waitUntil([&] { return !m.pendingOp(2); }));
    // Waited for separately, since the finished operation and the closing stream need not show up
    // in the same step.
    ASSERT_TRUE(test::waitUntil([&] { return !two.isActive(); }));
    EXPECT_EQ(m.message(), "Computer 2 turned off.");
    EXPECT_FALSE(m.messageIsError());

    m.turnOn(2);
    m.turnOn(2); // a second turn-on while the first runs sends nothing
    // The operation is already marked as pending when turnOn returns, before any answer, and that
    // mark is what turns the second call away.
    EXPECT_EQ(m.pendingOp(2), "start");
    ASSERT_TRUE(test::waitUntil([&] { return !m.pendingOp(2); }));
    EXPECT_EQ(hits("/api/home/computer/start"), 1);
    test::runTask(m.refresh()); // the demo says "ready" once its start delay passed
    EXPECT_TRUE(two.isActive());

    // Taking control pauses the agent; the model still remembers it.
    m.act("human", std::nullopt, 1);
    // current() is slot 1 here because it was selected above. The wait covers both the end of the
    // operation and the new controller, as the message alone would not show that the status was
    // read again.
    ASSERT_TRUE(test::waitUntil([&] { return !m.pendingOp(1) && m.current()->controllerWord() == "human"; }));
    EXPECT_EQ(m.message(), "You're in control of Computer 1.");
    EXPECT_EQ(m.rememberedAgents().value(1).id, "codex-release-7");
    // Fatal, because the next call hands this agent back as the one to resume.
    ASSERT_TRUE(m.current()->pausedAgent);
    m.act("agent", m.current()->pausedAgent, 1);
    ASSERT_TRUE(test::waitUntil([&] { return !m.pendingOp(1) && m.current()->controllerWord() == "agent"; }));
    EXPECT_EQ(m.message(), "Given back to Release checklist of Computer 1.");
}

TEST_F(ComputerViewModelTest, AFailingRestartLeavesTheStopsTextAndAPollsErrorStays)
{
    ComputerViewModel& m = make(2);
    test::runTask(m.refresh());
    // Only the first stop fails. The restart stops before it starts, so that failure ends it; the
    // second restart gets the demo's normal answer and goes through.
    server().script("POST", "/api/home/computer/stop", homesim::SimResponse::empty(500));
    m.restart(2);
    ASSERT_TRUE(test::waitUntil([&] { return !m.pendingOp(2); }));
    EXPECT_EQ(m.message(), "Computer 2: The Computer request failed (HTTP 500).");
    EXPECT_TRUE(m.messageIsError());
    EXPECT_EQ(hits("/api/home/computer/start"), 0) << "no start after a failed stop";

    m.restart(2);
    ASSERT_TRUE(test::waitUntil([&] { return !m.pendingOp(2); }));
    EXPECT_EQ(m.message(), "Restarting Computer 2.");
    // The total is 1 over both restarts, so the start came from the second one alone.
    EXPECT_EQ(hits("/api/home/computer/start"), 1);

    // A failed poll's text stays through later good polls.
    server().script("GET", kViewModelStatusPath, homesim::SimResponse::html("<html></html>"));
    test::runTask(m.refresh());
    EXPECT_EQ(m.message(), "Unexpected answer from the Computer service.");
    test::runTask(m.refresh());
    EXPECT_EQ(m.message(), "Unexpected answer from the Computer service.");
    EXPECT_TRUE(m.status().has_value()) << "the last status stays";
}

TEST_F(ComputerViewModelTest, PollsAtOnceThenThreeSecondsAfterEachRead)
{
    ComputerViewModel& m = make();
    // Starting twice must give one loop: the checks below expect a single request and a single
    // sleeper.
    m.start();
    m.start();
    ASSERT_TRUE(test::waitUntil([&] { return m.status().has_value(); }));
    EXPECT_EQ(hits(kViewModelStatusPath), 1);
    // The status can be set before the loop goes to sleep. Advancing the clock earlier would not
    // count towards a sleep that has not begun.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1; }));
    // Stops 1 ms short of the 3000 ms pause; the later advance(1) completes it.
    clock.advance(2999);
    // Real time, not clock time: a request sent too early needs a moment to reach the server
    // before the count can show it.
    QTest::qWait(50);
    EXPECT_EQ(hits(kViewModelStatusPath), 1);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return hits(kViewModelStatusPath) == 2; }));
    m.stop();
    EXPECT_FALSE(m.isPolling());
    // The clock is not advanced after the stop, so the third request can only come from the new
    // loop's immediate read.
    m.start();
    ASSERT_TRUE(test::waitUntil([&] { return hits(kViewModelStatusPath) == 3; })) << "a new loop reads at once";
    EXPECT_EQ(m.activeSlot(), 1) << "the demo's slot 1 is driven by an agent";
}

} // namespace
} // namespace tolvane
