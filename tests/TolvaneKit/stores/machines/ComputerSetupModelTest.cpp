/*
 * Runs the setup model against scripted server routes on a manual clock: the model fetches a link,
 * sleeps one interval, asks for the state and repeats until a final state, a failed check or a
 * cancel. A test sets the answers with statusAnswers(), begins a run with start() and takes it one
 * round further with check(). One pending sleeper on the clock is the sign that the model is
 * waiting, so the helpers look for it before they advance; time moved earlier would wake nothing.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/machines/ComputerSetupModel.h"

#include "MachineClientTest.h"
#include "support/RunTask.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;
using homesim::SimResponse;

namespace {

const QString kStatus = QStringLiteral("/api/home/machines/setup-ticket-status");

class ComputerSetupModelTest : public test::MachineClientTest {
protected:
    void SetUp() override
    {
        MachineClientTest::SetUp();
        server().routeJson("POST", "/api/home/machines/setup-ticket",
                           QJsonObject{{"ok", true}, {"ticket", "t1"}, {"shortCode", "K7Q2M9XD"}, {"addUrl", "https://tolvane.example/add/t1"}});
        server().route("POST", "/api/home/machines/setup-ticket-qr",
                       [](const homesim::SimRequest&) { return SimResponse::text("<svg/>", 200, "image/svg+xml"); });
        model = std::make_unique<ComputerSetupModel>(ComputerSetupClient(client()), &clock);
    }
    void TearDown() override
    {
        // The running task uses a plain pointer to the model, so the task's owner has to go first.
        owner.reset();
        model.reset();
        MachineClientTest::TearDown();
    }

    /// The status route answers these in turn (the last one again and again).
    void statusAnswers(QList<SimResponse> answers)
    {
        auto list = std::make_shared<QList<SimResponse>>(std::move(answers));
        auto next = std::make_shared<int>(0);
        server().route("POST", kStatus, [list, next](const homesim::SimRequest&) {
            // The index stops at the last entry: with five answers, calls give 0, 1, 2, 3, 4, 4
            // and so on. The list must not be empty, since the index would then be -1. The counter
            // is shared because the handler's own captures are const.
            return list->at(std::min<qsizetype>((*next)++, list->size() - 1));
        });
    }
    static SimResponse state(const char* value) { return SimResponse::json(QJsonObject{{"ok", true}, {"state", value}}); }

    void start()
    {
        ComputerSetupModel* m = model.get();
        run = OwnedTask::start(owner.get(), QStringLiteral("setup run"), [m](CancellationToken token) { return m->createAndWait(token); });
        // Waits for the sleeper as well as the link. On a model that has run before, the old link
        // is still set, so the sleeper is what shows that the new run has reached its first wait.
        ASSERT_TRUE(test::waitUntil([&] { return model->setupURL() && clock.pendingSleepers() == 1; }));
    }
    /// One check: the 1.8 s wait, then the answer handled.
    void check()
    {
        const int before = server().hitCount(kStatus);
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1; }));
        clock.advance(ComputerSetupModel::checkIntervalMs);
        ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(kStatus) == before + 1; }));
        // The request being counted does not mean that its answer was handled. Either the model
        // sleeps again or it has stopped loading, and after that its status can be read.
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1 || !model->isLoading(); }));
    }

    ManualClock clock;
    std::unique_ptr<ComputerSetupModel> model;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    CancellationToken run;
};

} // namespace

TEST_F(ComputerSetupModelTest, ChecksBeginOneIntervalAfterTheLinkAndFollowTheStates)
{
    model->setName("  Lab\n");
    // One answer per check, in this order. "Done" with a capital and the answer without a state
    // must not end the run, so the fifth check is the one that does.
    statusAnswers({state("waiting"), state("provisioning"), state("Done"), SimResponse::json(QJsonObject{{"ok", true}}), state("done")});
    start();
    EXPECT_EQ(model->status(), "Waiting for this PC…");
    EXPECT_EQ(model->shortCode(), "K7Q2M9XD");
    EXPECT_TRUE(model->isLoading());
    EXPECT_EQ(model->name(), "  Lab\n") << "the field keeps what was typed";
    EXPECT_TRUE(model->setupURL()->toString(QUrl::FullyEncoded).endsWith("name=Lab"));

    // The first check is made by hand and not with check(), to test the edge: 1799 ms send
    // nothing, and the next millisecond sends the request. Processing events in between gives an
    // early check the chance to show itself.
    clock.advance(ComputerSetupModel::checkIntervalMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount(kStatus), 0) << "no check before 1.8 s";
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(kStatus) == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1; }));
    EXPECT_EQ(model->status(), "Waiting for this PC…");
    check();
    EXPECT_EQ(model->status(), "Connecting the new computer…");
    check();
    EXPECT_EQ(model->status(), "Waiting for this PC…") << "states are compared exactly";
    check();
    EXPECT_EQ(model->status(), "Waiting for this PC…") << "a missing state counts as waiting";
    check();
    EXPECT_EQ(model->status(), "Ready");
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(model->setupURL());
    EXPECT_EQ(server().requests().last().body, R"({"shortCode":"K7Q2M9XD"})");
}

TEST_F(ComputerSetupModelTest, EndStatesAndFailedChecks)
{
    // Every answer in the table ends a run at its first check, so one start() and one check() make
    // a full case.
    struct Case {
        SimResponse answer;
        QString status;
        QString error;
    } cases[] = {
        {state("active"), "Ready", ""},
        {SimResponse::json(QJsonObject{{"ok", true}, {"state", "error"}, {"message", "The helper did not start."}}),
         "Setup stopped. Try again on the new computer.", "The helper did not start."},
        {state("error"), "Setup stopped. Try again on the new computer.", "Setup did not finish. Create a new link and try again."},
        {state("expired"), "This setup link expired. Create a new one.", "Create a new setup link and open it on the new computer."},
        // The server's own text is never shown for a failed check.
        {SimResponse::json(QJsonObject{{"ok", false}, {"error", "Ticket database down"}}), "Setup status is unavailable.",
         "Could not check the new computer. Try again."},
        {SimResponse::error(500, "boom"), "Setup status is unavailable.", "Could not check the new computer. Try again."},
        {SimResponse::text("{\"ok\":", 200), "Setup status is unavailable.", "Could not check the new computer. Try again."},
    };
    for (const Case& c : cases) {
        statusAnswers({c.answer});
        start();
        check();
        EXPECT_EQ(model->status(), c.status);
        EXPECT_EQ(model->error(), c.error);
        EXPECT_FALSE(model->isLoading());
        EXPECT_TRUE(model->setupURL()) << "the link and code stay";
        // The next start() depends on this too: a sleeper left over from here would pass for the
        // new run's.
        EXPECT_EQ(clock.pendingSleepers(), 0) << "the run has ended";
    }
}

TEST_F(ComputerSetupModelTest, AFailedLinkShowsTheClientsTextAndCancellingStopsTheChecksQuietly)
{
    server().routeJson("POST", "/api/home/machines/setup-ticket", QJsonObject{{"ok", false}, {"error", "nope"}});
    // No clock step is needed, because a refused link ends the run before its first wait.
    test::runTask(model->createAndWait(CancellationToken()));
    EXPECT_EQ(model->status(), "Setup link could not load.");
    EXPECT_EQ(model->error(), "Tolvane could not create the setup link. Try again.");
    EXPECT_FALSE(model->setupURL());
    EXPECT_FALSE(model->isLoading());

    server().routeJson("POST", "/api/home/machines/setup-ticket",
                       QJsonObject{{"ok", true}, {"ticket", "t1"}, {"shortCode", "K7Q2M9XD"}, {"addUrl", "https://tolvane.example/add/t1"}});
    statusAnswers({state("waiting")});
    start();
    check();
    run.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 0; }));
    // Ten intervals would bring more checks if the run were still alive; the count stays at the
    // one made before the cancel, and neither status nor error changes.
    clock.advance(10 * ComputerSetupModel::checkIntervalMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount(kStatus), 1);
    EXPECT_EQ(model->status(), "Waiting for this PC…");
    EXPECT_TRUE(model->error().isEmpty());
}

TEST(ComputerSetupModelFixture, AFixtureModelWaitsWithTheExampleAndSendsNothing)
{
    ManualClock clock;
    // The final true makes a fixture model, which has its example link and code from construction
    // on. No run is started, so it is not loading although the status says it waits.
    ComputerSetupModel model(ComputerSetupClient(APIClient(QUrl("http://127.0.0.1:9"), nullptr, nullptr, nullptr, false)),
                             &clock, true);
    ASSERT_TRUE(model.setupURL());
    EXPECT_EQ(model.setupURL()->path(), "/add/example");
    EXPECT_EQ(model.setupURL()->query(QUrl::FullyEncoded), "os=windows&name=New%20computer");
    EXPECT_EQ(model.shortCode().size(), 8);
    EXPECT_EQ(model.status(), "Waiting for this PC…");
    EXPECT_FALSE(model.isLoading());
}
