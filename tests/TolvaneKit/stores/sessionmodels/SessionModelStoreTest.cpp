/*
 * Drives a session model store through real HTTP requests against a simulated home server, while a
 * manual clock decides when its polling loop wakes. A test loads a session's catalogue, starts a
 * model or effort change, and steps the clock so that the follow loop asks for the job's status.
 * Scripted answers replace the demo's where a refusal, a delay or a malformed body is needed.
 * Network answers arrive in real time and polls in clock time, so the tests wait for a condition
 * before they advance the clock or check a result.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/SessionModelsDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;

namespace {

// The ids select sessions that the demo serves in different conditions: one open to switching, one
// that refuses because it is working, one with a fixed model, one with a switch already running,
// and one on GPT-5 Codex.
const SessionConversationTarget kModelsClaude{"server", "claude", "s-api-rate"};
const SessionConversationTarget kWorking{"server", "claude", "s-grafana"};
const SessionConversationTarget kFixed{"server", "claude", "s-docs-search"};
const SessionConversationTarget kRunningJob{"workstation", "codex", "w-2291"};
const SessionConversationTarget kCodex{"workstation", "codex", "s-flaky-tests"};

const QString kModelsStatus = QStringLiteral("/api/home/session-models/status");
// This path is a prefix of the other three, but hits are counted by exact path, so apply and
// status requests do not add to the catalogue count.
const QString kCatalog = QStringLiteral("/api/home/session-models");
const QString kApply = QStringLiteral("/api/home/session-models/apply");
const QString kFavorite = QStringLiteral("/api/home/session-models/favorite");

/// A store over the demo's session model routes on a manual clock.
class SessionModelStoreTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        // The wrapper hands each handler back unchanged, so the demo routes answer without an
        // added layer.
        homesim::installSessionModelsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        // Made before the store, because the client inside the loaders receives it as a raw
        // pointer.
        session = std::make_unique<URLSession>();
        store = std::make_unique<SessionModelStore>(
            SessionModelStore::Loaders::live(APIClient(baseUrl(), std::make_shared<FixtureAuth>(), session.get(), nullptr, false)),
            &clock);
    }
    // Reverse order of SetUp: the store goes first because its client still points at the session,
    // and the server goes last.
    void TearDown() override
    {
        store.reset();
        session.reset();
        test::HomesimTest::TearDown();
    }

    // Runs a load to its end. The check proves only that a catalogue is present, since a failed
    // load keeps the earlier one. A failed ASSERT leaves this helper, not the calling test.
    void loaded(const SessionConversationTarget& target)
    {
        test::runTask(store->load(target));
        ASSERT_TRUE(store->catalog());
    }
    /// Waits until the follow loop sleeps, then moves the clock one interval on.
    void tick()
    {
        // Advancing before the loop sleeps would be lost: the sleep would start at the later time
        // and need another 1000 ms, and the awaited status request would not be sent.
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
        clock.advance(1000);
    }
    int statusHits() { return server().hitCount(kModelsStatus); }
    // The marker keeps an absent text distinct from an empty one in comparisons.
    QString text() const { return store->switchStatusText().value_or(QStringLiteral("<none>")); }

    // Declared first, so it is destroyed after the store that points to it.
    ManualClock clock;
    std::unique_ptr<URLSession> session;
    std::unique_ptr<SessionModelStore> store;
};

} // namespace

// A first answer that is already confirmed needs no poll: label, catalogue
// current and recent change at once, and one quiet reload follows.
TEST_F(SessionModelStoreTest, ConfirmedAtOnceSendsNoStatusRequest)
{
    loaded(kModelsClaude);
    EXPECT_EQ(store->currentLabel(), "Claude Sonnet 4.5");
    // apply can be run to its end here because the first answer settles the switch and no clock
    // step is needed.
    test::runTask(store->apply("claude-haiku-4-5"));
    EXPECT_EQ(statusHits(), 0);
    EXPECT_EQ(store->state(), SessionModelStore::State::confirmed("claude-haiku-4-5"));
    EXPECT_EQ(text(), "Now on Claude Haiku 4.5");
    EXPECT_EQ(store->currentLabel(), "Claude Haiku 4.5");
    EXPECT_EQ(store->previousLabel(), "Claude Sonnet 4.5");
    // Newest first, with the model that was left behind second.
    EXPECT_EQ(store->recent(), (QStringList{"claude-haiku-4-5", "claude-sonnet-4-5"}));
    // One request came from the initial load, the other from the reload after the confirmation.
    EXPECT_EQ(server().hitCount(kCatalog), 2);
    EXPECT_EQ(server().requestsTo(kApply).last().json().toObject(),
              (QJsonObject{{"machine", "server"}, {"cli", "claude"}, {"id", "s-api-rate"}, {"model", "claude-haiku-4-5"}}));
}

// queued -> switching -> confirmed: one status request per tick, each answer shown.
TEST_F(SessionModelStoreTest, QueuedJobIsPolledUntilConfirmed)
{
    loaded(kModelsClaude);
    // startApply returns while the switch is still open, which lets the test step the clock
    // between answers.
    store->startApply("claude-opus-4-1");
    ASSERT_TRUE(test::waitUntil([&] { return store->state().is(SessionModelStore::State::Case::queued); }));
    EXPECT_EQ(text(), "Will switch when this turn ends");
    // A queued switch does not make the store busy; the switching state below does.
    EXPECT_FALSE(store->isBusy());
    tick();
    // The tick only sends the request. The state changes when the answer arrives over the network,
    // so it has to be waited for.
    ASSERT_TRUE(test::waitUntil([&] { return store->state().is(SessionModelStore::State::Case::switching); }));
    EXPECT_EQ(statusHits(), 1);
    EXPECT_EQ(text(), QStringLiteral("Switching\u2026"));
    EXPECT_TRUE(store->isBusy());
    tick();
    ASSERT_TRUE(test::waitUntil([&] { return store->state().is(SessionModelStore::State::Case::confirmed); }));
    EXPECT_EQ(statusHits(), 2);
    EXPECT_EQ(text(), "Now on Claude Opus 4.1");
    EXPECT_EQ(store->recent().first(), "claude-opus-4-1");
    // A settled job ends its loop, so nothing goes on polling after the confirmation.
    EXPECT_EQ(store->runningLoops(), 0);
}

TEST_F(SessionModelStoreTest, FailedJobNamesTheModelStillInForce)
{
    loaded(kModelsClaude);
    store->startApply("claude-3-7-sonnet");
    // No wait for an intermediate state is needed, because tick itself waits until the loop
    // sleeps. One poll then brings the failure.
    tick();
    ASSERT_TRUE(test::waitUntil([&] { return store->state().is(SessionModelStore::State::Case::switchFailed); }));
    // The text is built from the wanted label, the label still in force and the server's reason.
    EXPECT_EQ(text(), QStringLiteral("Could not switch to Claude Sonnet 3.7 \u2014 still on Claude Sonnet 4.5. "
                                     "Claude Sonnet 3.7 is not offered on this plan any more."));
    EXPECT_EQ(store->failedSwitchModel(), "claude-3-7-sonnet");
    ASSERT_TRUE(store->catalog());
    // A failed switch leaves the catalogue's current model alone, unlike a confirmed one.
    EXPECT_EQ(store->catalog()->current->id, "claude-sonnet-4-5");
    EXPECT_EQ(store->currentLabel(), "Claude Sonnet 4.5");
}

// A busy session refuses by code, or by an HTTP failure whose body names it.
TEST_F(SessionModelStoreTest, SessionWorkingRefusalsGetOneText)
{
    const QString expected = QStringLiteral("Could not switch to Claude Opus 4.1 \u2014 still on Claude Sonnet 4.5. "
                                            "The session is working right now. Try again when it is idle.");
    // This session is refused by the demo's own answer; the next case scripts a 409 with the error
    // code in its body.
    loaded(kWorking);
    test::runTask(store->apply("claude-opus-4-1"));
    EXPECT_EQ(text(), expected);

    loaded(kModelsClaude);
    server().script("POST", kApply, homesim::SimResponse::json(QJsonObject{{"error", "session_working"}}, 409));
    test::runTask(store->apply("claude-opus-4-1"));
    EXPECT_EQ(text(), expected);
    // A refusal starts no job, so there is nothing to poll.
    EXPECT_EQ(statusHits(), 0);

    server().script("POST", kApply, homesim::SimResponse::json(QJsonObject{{"ok", false}}));
    test::runTask(store->apply("claude-opus-4-1"));
    // With neither a code nor a message in the answer, the general sentence is used. The reason
    // field holds that sentence alone, without the "Could not switch" part.
    EXPECT_EQ(store->state().reason, "The model could not be changed.");
}

// A job that never settles ends after exactly the allowed polls.
TEST_F(SessionModelStoreTest, UnsettledJobTimesOutAfterAllPolls)
{
    loaded(kModelsClaude);
    store->startApply("openrouter/slow-lane");
    for (int i = 0; i < SessionModelStore::defaultPollAttempts; ++i) {
        // Both conditions matter. At step i, i requests must have arrived and the loop must be
        // asleep again; at i = 0 that means asleep with none sent. Advancing earlier could miss a
        // sleep and lose a poll.
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0 && statusHits() == i; })) << i;
        clock.advance(1000);
    }
    ASSERT_TRUE(test::waitUntil([&] { return store->state().is(SessionModelStore::State::Case::switchFailed); }));
    // 1800 polls at 1000 ms each are 30 minutes of clock time, passed without really waiting.
    EXPECT_EQ(statusHits(), 1800);
    EXPECT_EQ(store->state().reason, SessionModelStore::noAnswerMessage());
    EXPECT_TRUE(text().endsWith(QStringLiteral("still on Claude Sonnet 4.5. No answer from the session yet. Open the terminal to check.")));
    // No sleeper is left, so the loop has ended and is not just between two polls.
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

// Moving to another session stops the switch's polls and drops every late
// answer for the session left behind.
TEST_F(SessionModelStoreTest, StaleTargetIsDropped)
{
    loaded(kModelsClaude);
    store->startApply("claude-opus-4-1");
    // The switch must really be followed before the store moves on, or there would be no poll to
    // stop.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
    test::runTask(store->load(kCodex));
    EXPECT_EQ(store->currentLabel(), "GPT-5 Codex");
    clock.advance(5000);
    // Lets a woken loop run and send its request. Without this, a count of zero would prove
    // little.
    QCoreApplication::processEvents();
    EXPECT_EQ(statusHits(), 0);
    EXPECT_EQ(store->state(), SessionModelStore::State::idle());
    EXPECT_EQ(store->runningLoops(), 0);

    // A catalogue that arrives after the store moved on changes nothing.
    server().script("GET", kCatalog, homesim::SimResponse::json(QJsonObject{{"switchable", true}}).withDelay(200));
    // Neither load is awaited, so the second begins while the first still waits for its delayed
    // answer.
    store->startLoad(kModelsClaude);
    store->startLoad(kCodex);
    // Four catalogue requests: two from the loads above and two from this pair. The store is
    // already idle again although the first answer may still be on its way.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(kCatalog) == 4 && !store->isBusy(); }));
    // Let the delayed answer for the session left behind arrive.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(400));
    // The answer was delayed by 200 ms and the wait above lasts 400 ms of real time, so it had
    // time to arrive and be dropped.
    EXPECT_EQ(store->target(), kCodex);
    EXPECT_EQ(store->currentLabel(), "GPT-5 Codex");
}

// The demo starts with a switch running on one session: a load picks it up,
// a second load joins the same loop, and each tick sends one status request.
TEST_F(SessionModelStoreTest, PickedUpJobIsFollowedOnce)
{
    loaded(kRunningJob);
    // No apply was sent: the queued state comes from the load alone.
    ASSERT_TRUE(test::waitUntil([&] { return store->state().is(SessionModelStore::State::Case::queued); }));
    EXPECT_EQ(store->runningLoops(), 1);
    EXPECT_EQ(store->previousLabel(), "GPT-5 Codex");
    loaded(kRunningJob);
    // The second load of the same session must not start another loop, or each tick would send two
    // status requests.
    EXPECT_EQ(store->runningLoops(), 1);
    tick();
    ASSERT_TRUE(test::waitUntil([&] { return statusHits() == 1; }));
    // Gives a duplicate request the chance to show up before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(statusHits(), 1);
    tick();
    ASSERT_TRUE(test::waitUntil([&] { return store->state().is(SessionModelStore::State::Case::confirmed); }));
    EXPECT_EQ(statusHits(), 2);
    // The label is waited for separately, because reaching the confirmed state does not by itself
    // prove that the label has changed.
    ASSERT_TRUE(test::waitUntil([&] { return store->currentLabel() == QStringLiteral("GPT-5"); }));
    EXPECT_EQ(text(), "Now on GPT-5");
    EXPECT_EQ(store->runningLoops(), 0);
}

TEST_F(SessionModelStoreTest, FavouriteChangesAtOnceAndIsRestoredOnFailure)
{
    loaded(kModelsClaude);
    const QStringList before{"claude-opus-4-1", "claude-sonnet-4-5"};
    EXPECT_EQ(store->favorites(), before);
    test::runTask(store->toggleFavorite("claude-haiku-4-5"));
    EXPECT_EQ(store->favorites(), (QStringList{"claude-haiku-4-5", "claude-opus-4-1", "claude-sonnet-4-5"}));
    // The body names the wanted state, not a toggle, and the CLI without machine or session id, so
    // a favourite is not tied to one session.
    EXPECT_EQ(server().requestsTo(kFavorite).last().json().toObject(),
              (QJsonObject{{"cli", "claude"}, {"model", "claude-haiku-4-5"}, {"favorite", true}}));

    const QStringList now = store->favorites();
    server().script("POST", kFavorite, homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Favourites are read-only."}}));
    // This model is already a favourite, so the toggle tries to remove it. The refusal must bring
    // it back in its old position.
    test::runTask(store->toggleFavorite("claude-opus-4-1"));
    EXPECT_EQ(store->favorites(), now);
    EXPECT_EQ(store->favoriteError(), "Favourites are read-only.");

    // A wrongly shaped answer (no "ok") restores the list too, with the decoding text.
    server().script("POST", kFavorite, homesim::SimResponse::json(QJsonObject{{"favorites", QJsonArray{}}}));
    test::runTask(store->toggleFavorite("claude-sonnet-4-5"));
    EXPECT_EQ(store->favorites(), now);
    ASSERT_TRUE(store->favoriteError());
    EXPECT_FALSE(store->favoriteError()->isEmpty());
    // The text of the earlier refusal must not linger once a different failure has happened.
    EXPECT_NE(store->favoriteError(), "Favourites are read-only.");
}

TEST_F(SessionModelStoreTest, EffortChangeIsFollowedAndUpdatesTheCatalogue)
{
    loaded(kModelsClaude);
    // Until an effort level is known there is no label at all.
    EXPECT_FALSE(store->effortChipLabel());
    store->startApplyEffort("high");
    // Waits until the change is being followed, so that the advance below wakes its first poll.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
    EXPECT_EQ(store->effortStatusText(), QStringLiteral("Setting effort\u2026"));
    clock.advance(1000);
    ASSERT_TRUE(test::waitUntil([&] { return store->effortState().is(SessionModelStore::EffortState::Case::applied); }));
    EXPECT_EQ(store->effortStatusText(), "Effort is now High");
    // The catalogue keeps the raw level "high", while the texts show it capitalised.
    EXPECT_EQ(store->catalog()->effort, "high");
    EXPECT_EQ(store->effortChipLabel(), "High");

    server().script("POST", kApply, homesim::SimResponse::json(QJsonObject{{"ok", false}, {"error", "Effort is locked."}}));
    test::runTask(store->applyEffort("max"));
    // The refused level and the one still in force both appear, so the earlier change to High has
    // survived.
    EXPECT_EQ(store->effortStatusText(), QStringLiteral("Could not set effort to Max \u2014 still High. Effort is locked."));
    EXPECT_EQ(store->failedEffortLevel(), "max");
}

// Malformed answers: a catalogue that does not decode keeps the one shown; a
// switch answer that does not decode keeps the catalogue and says so.
TEST_F(SessionModelStoreTest, WronglyShapedAnswersLoseNothing)
{
    loaded(kModelsClaude);
    // A string where the decoder expects another shape makes the whole catalogue fail to decode.
    server().script("GET", kCatalog, homesim::SimResponse::json(QJsonObject{{"groups", "many"}}));
    // Loads the same session again, so the catalogue kept after the failure still belongs to the
    // session on show.
    test::runTask(store->load(kModelsClaude));
    ASSERT_TRUE(store->state().is(SessionModelStore::State::Case::error));
    EXPECT_FALSE(store->state().message.isEmpty());
    ASSERT_TRUE(store->catalog());
    EXPECT_EQ(store->currentLabel(), "Claude Sonnet 4.5");

    // Valid JSON, but an array where an object is expected.
    server().script("POST", kApply, homesim::SimResponse::json(QJsonArray{1, 2}));
    test::runTask(store->apply("claude-opus-4-1"));
    ASSERT_TRUE(store->state().is(SessionModelStore::State::Case::switchFailed));
    // Only the start is compared, because the rest is the decoding error's own wording.
    EXPECT_TRUE(text().startsWith(QStringLiteral("Could not switch to Claude Opus 4.1 \u2014 still on Claude Sonnet 4.5. ")));
    EXPECT_TRUE(store->catalog());

    // Without a catalogue there are no names to look up, so a label falls back to the model id.
    const SessionModelStore fresh(SessionModelStore::Loaders{}, &clock);
    EXPECT_EQ(fresh.label("x"), "x");
}

TEST_F(SessionModelStoreTest, NotSwitchableAndJobGone)
{
    // A fixed session still loads normally; its catalogue says that it cannot be switched and why.
    loaded(kFixed);
    EXPECT_FALSE(store->catalog()->switchable);
    EXPECT_EQ(store->catalog()->reason, "This session was started with a fixed model; restart it to pick another.");

    // A status answer "none" ends a started switch in idle.
    loaded(kModelsClaude);
    // Scripted before the switch starts, so the first poll already gets this answer.
    server().script("GET", kModelsStatus, homesim::SimResponse::json(QJsonObject{{"ok", true}, {"state", "none"}}));
    store->startApply("claude-opus-4-1");
    tick();
    ASSERT_TRUE(test::waitUntil([&] { return store->state() == SessionModelStore::State::idle(); }));
    // Idle has no status text, so a job that is gone is not reported as a failure.
    EXPECT_FALSE(store->switchStatusText());
}

// Every status line.
TEST_F(SessionModelStoreTest, StatusTexts)
{
    using S = SessionModelStore::State;
    // The catalogue is needed for the names: claude-opus-4-1 becomes "Claude Opus 4.1", while
    // unknown-id is not in it and appears as it is.
    loaded(kModelsClaude);
    const struct {
        S state;
        const char* text;
    } cases[] = {
        {S::queued("claude-opus-4-1"), "Will switch when this turn ends"},
        {S::switching("x"), "Switching\u2026"},
        {S::choose("claude-opus-4-1"), "Pick Claude Opus 4.1 in the Input needed box"},
        {S::confirmed("unknown-id"), "Now on unknown-id"},
        {S::switchFailed("claude-opus-4-1", std::nullopt), "Could not switch to Claude Opus 4.1 \u2014 still on the current model"},
        {S::picker(), "Choose the model in the prompt below."},
        {S::idle(), "<none>"},
        {S::loading(), "<none>"},
        {S::error("boom"), "<none>"},
    };
    // States are set directly, without requests. The failed case without a second value says "the
    // current model" although the catalogue knows the current one, so that name comes from the
    // state.
    for (const auto& c : cases) {
        store->setState(c.state);
        EXPECT_EQ(text(), QString::fromUtf8(c.text));
    }
    store->setState(S::switching("x"));
    // Dismissing has no effect while a switch is running; it clears only the confirmed state set
    // next.
    store->dismissStatus();
    EXPECT_TRUE(store->state().is(S::Case::switching));
    store->setState(S::confirmed("x"));
    store->dismissStatus();
    EXPECT_EQ(store->state(), S::idle());
    // The known code wins over the message "x" that comes with it. With neither, the general
    // sentence below is used.
    EXPECT_EQ(SessionModelStore::message(std::optional<QString>("session_working"), QString("x")),
              SessionModelStore::workingMessage());
    EXPECT_EQ(SessionModelStore::message(std::nullopt, std::nullopt), "The model could not be changed.");
}
