// The subscriptions card model with a scripted fake service on a manual
// clock (a stale start cancels its login on the server, expired and error
// answers, a failing poll keeps the code and polls on, stop), and the
// subscriptions client against the demo server (escaping, envelopes,
// wrongly shaped answers).
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/cli/SubscriptionsError.h"
#include "TolvaneKit/networking/cli/TolvaneSubscriptionsClient.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/cliupdates/SubscriptionsCardModel.h"
#include "homesim/demo/CLISignInDemo.h"
#include "homesim/demo/CLIUpdatesDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <deque>

using namespace tolvane;
using homesim::SimResponse;

namespace {

/// Answers each call from a queue of scripted outcomes; a call waits while
/// its queue is empty until the test pushes one.
class FakeSubscriptions final : public TolvaneSubscriptionsServing {
public:
    using Start = std::variant<SubscriptionLoginStart, SubscriptionsError>;
    using State = std::variant<SubscriptionLoginState, SubscriptionsError>;

    // Each entry is either an answer to return or an error to throw, used up in order. Entries are
    // taken without a check, so a test pushes one before the call gets that far.
    std::deque<Start> starts;
    std::deque<State> states;
    // Login ids in the order their cancellation was asked for.
    QStringList cancelled;
    int loginCalls = 0;
    int stateCalls = 0;
    /// Starts wait until their gate token is cancelled (`release`).
    bool holdStarts = false;
    // A clock of its own that no test advances, so moving the model's clock for polls cannot let a
    // held start go.
    ManualClock gate;
    // One token per held start, in call order, so release(0) lets the first call go on. Copies of
    // a token share their state, which is why cancelling the one stored here wakes the waiting
    // call.
    QList<CancellationToken> held;
    void release(int i) { held[i].cancel(); }

    QCoro::Task<SubscriptionStatus> status(MachineID machine, CancellationToken) override
    {
        co_return SubscriptionStatus{machine.rawValue, {SubscriptionProvider{"openai-codex", "ChatGPT", false}}};
    }
    // Ignores the caller's token, so a start that the model has given up on still delivers its
    // answer; the stale-start test depends on that.
    QCoro::Task<SubscriptionLoginStart> login(MachineID, QString, CancellationToken) override
    {
        ++loginCalls;
        if (holdStarts) {
            CancellationToken token;
            held.append(token);
            try {
                // The day-long sleep is only a place to wait. Cancelling its token is the release
                // signal, so the exception is swallowed and the call goes on to its answer.
                auto waiting = gate.sleepFor(24 * 3600 * 1000, token);
                co_await std::move(waiting);
            } catch (const CancelledError&) {
            }
        }
        // Taken after the hold, so held starts receive their answers in the order they are
        // released, not in the order they were called.
        Start next = starts.front();
        starts.pop_front();
        if (auto* e = std::get_if<SubscriptionsError>(&next)) throw *e;
        co_return std::get<SubscriptionLoginStart>(next);
    }
    QCoro::Task<SubscriptionLoginState> loginState(QString, CancellationToken) override
    {
        // Counted before the answer is taken, so a poll that ends in a scripted error counts as
        // well.
        ++stateCalls;
        State next = states.front();
        states.pop_front();
        if (auto* e = std::get_if<SubscriptionsError>(&next)) throw *e;
        co_return std::get<SubscriptionLoginState>(next);
    }
    QCoro::Task<void> cancel(QString loginId, CancellationToken) override
    {
        cancelled.append(loginId);
        co_return;
    }
    QCoro::Task<void> logout(MachineID, QString, CancellationToken) override { co_return; }
};

// Builds the code from the id ("l1" gives "CODE-l1"), so a test can tell from the panel which
// login is being shown.
SubscriptionLoginStart subsStart(const char* id, const char* uri = "https://auth.example.com/device")
{
    return SubscriptionLoginStart{QString::fromLatin1(id), QStringLiteral("CODE-") + QString::fromLatin1(id), QString::fromLatin1(uri), std::nullopt};
}

// Drives the model without a server: the fake supplies the answers and the clock decides when a
// poll of the 3000 ms interval falls due.
class SubscriptionsModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = std::make_shared<FakeSubscriptions>();
        model = std::make_unique<SubscriptionsCardModel>(fake, 3000, &clock);
    }
    /// One poll interval, then lets the poll's answer land.
    void poll()
    {
        // The counter runs on through the whole test, so a new poll shows as a rise above this
        // value.
        const int before = fake->stateCalls;
        clock.advance(3000);
        test::waitUntil([&] { return fake->stateCalls > before; });
        // The counter rises inside the fake, before the model has necessarily handled the answer;
        // this lets the model catch up before the test looks at its row.
        QCoreApplication::processEvents();
    }
    // Declared before the model, which holds a pointer to it, and so destroyed after it.
    ManualClock clock;
    std::shared_ptr<FakeSubscriptions> fake;
    std::unique_ptr<SubscriptionsCardModel> model;
    const MachineID machine{QStringLiteral("workstation")};
};

} // namespace

// Takes one login through waiting, a failed poll and signed in, with polls due at 3000, 6000 and
// 9000 ms.
TEST_F(SubscriptionsModelTest, AStartShowsTheCodeAndPollsFromOneIntervalOnToItsEnd)
{
    fake->starts.push_back(subsStart("l1"));
    // The task ends once the login has its answer; polling goes on by itself afterwards, as
    // isPolling shows below.
    test::runTask(model->startLogin(machine));
    SubscriptionsCardModel::Row row = model->row(machine);
    ASSERT_TRUE(row.panel);
    EXPECT_EQ(row.panel->kind, SubscriptionsCardModel::Panel::Kind::waiting);
    EXPECT_EQ(row.panel->code, "CODE-l1");
    EXPECT_EQ(row.panel->url, QUrl("https://auth.example.com/device"));
    EXPECT_FALSE(row.busy);
    EXPECT_TRUE(model->isPolling());
    clock.advance(2999);
    QCoreApplication::processEvents();
    EXPECT_EQ(fake->stateCalls, 0) << "the first poll is one interval after the start";

    // Pushed before the last millisecond passes, because the fake takes its answer the moment it
    // is polled.
    fake->states.push_back(SubscriptionLoginState{SubscriptionLoginState::State::waiting, std::nullopt});
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return fake->stateCalls == 1; }));
    // The second poll throws. The text goes into the row's error while the panel keeps its code,
    // and the next poll still happens.
    fake->states.push_back(SubscriptionsError("server_unavailable", "Tolvane is not answering. Your last view is kept."));
    poll();
    row = model->row(machine);
    EXPECT_EQ(row.error, "Tolvane is not answering. Your last view is kept.");
    EXPECT_EQ(row.panel->code, "CODE-l1") << "a failing poll keeps the code";
    fake->states.push_back(SubscriptionLoginState{SubscriptionLoginState::State::signedIn, std::nullopt});
    poll();
    row = model->row(machine);
    EXPECT_EQ(row.panel->kind, SubscriptionsCardModel::Panel::Kind::signedIn);
    EXPECT_EQ(row.signedIn, true);
    // Reaching the end drops the login id together with the polling, so nothing is left to ask
    // about.
    EXPECT_FALSE(row.loginId);
    EXPECT_FALSE(model->isPolling());
}

// The login's final states end up in the panel, and so does a start that fails outright.
TEST_F(SubscriptionsModelTest, ExpiredAndErrorAnswersShowTheirTexts)
{
    struct Case {
        SubscriptionLoginState state;
        SubscriptionsCardModel::Panel::Kind kind;
        const char* message;
    };
    // An error without a text falls back to "Sign-in failed.", while one with a text shows that
    // text as it is.
    const QList<Case> cases{{{SubscriptionLoginState::State::expired, std::nullopt}, SubscriptionsCardModel::Panel::Kind::expired, ""},
                            {{SubscriptionLoginState::State::error, std::nullopt}, SubscriptionsCardModel::Panel::Kind::failed, "Sign-in failed."},
                            {{SubscriptionLoginState::State::error, QStringLiteral("Denied")}, SubscriptionsCardModel::Panel::Kind::failed, "Denied"}};
    // All cases use the same machine, so each round also shows that a finished login can be
    // followed by a new start.
    for (const Case& c : cases) {
        fake->starts.push_back(subsStart("l", "http://auth.example.com/device"));
        test::runTask(model->startLogin(machine));
        EXPECT_FALSE(model->row(machine).panel->url) << "an http link is not offered";
        fake->states.push_back(c.state);
        poll();
        EXPECT_EQ(model->row(machine).panel->kind, c.kind);
        EXPECT_EQ(model->row(machine).panel->message, QString::fromUtf8(c.message));
    }
    // Here the login call itself fails. No login exists to poll, so the panel goes straight to
    // failed with the error's message and the row is free again.
    fake->starts.push_back(SubscriptionsError("http_400", "That provider is not offered."));
    test::runTask(model->startLogin(machine));
    EXPECT_EQ(model->row(machine).panel->kind, SubscriptionsCardModel::Panel::Kind::failed);
    EXPECT_EQ(model->row(machine).panel->message, "That provider is not offered.");
    EXPECT_FALSE(model->row(machine).busy);
}

// Holds three starts open and releases them one at a time, so that an answer can arrive after the
// model has moved on to a newer start or has been cancelled.
TEST_F(SubscriptionsModelTest, AStaleStartIsCancelledOnTheServerAndNeverShown)
{
    fake->holdStarts = true;
    fake->starts.push_back(subsStart("first"));
    fake->starts.push_back(subsStart("second"));
    auto first = model->startLogin(machine);
    // The first start must be waiting at the gate before the second is made, otherwise the indexes
    // given to release would not be certain.
    ASSERT_TRUE(test::waitUntil([&] { return fake->held.size() == 1; }));
    EXPECT_EQ(model->row(machine).panel->kind, SubscriptionsCardModel::Panel::Kind::starting);
    EXPECT_TRUE(model->row(machine).busy);
    auto second = model->startLogin(machine);
    ASSERT_TRUE(test::waitUntil([&] { return fake->held.size() == 2; }));
    fake->release(0);
    test::runTask(std::move(first));
    // The id is known only from the answer, so a superseded login can be cancelled on the server
    // only once that answer has arrived.
    EXPECT_EQ(fake->cancelled, QStringList{"first"});
    EXPECT_EQ(model->row(machine).panel->kind, SubscriptionsCardModel::Panel::Kind::starting) << "the stale answer is not shown";
    fake->release(1);
    test::runTask(std::move(second));
    EXPECT_EQ(model->row(machine).panel->code, "CODE-second");

    // Cancelling while a start is on its way: the panel goes at once, the late login is cancelled.
    fake->starts.push_back(subsStart("third"));
    auto third = model->startLogin(machine);
    ASSERT_TRUE(test::waitUntil([&] { return fake->held.size() == 3; }));
    // The third start is still held, so the panel has to go without waiting for its answer.
    test::runTask(model->cancelLogin(machine));
    EXPECT_FALSE(model->row(machine).panel);
    EXPECT_TRUE(fake->cancelled.contains("second")) << "the shown login is cancelled";
    fake->release(2);
    test::runTask(std::move(third));
    // When the third answer comes at last, its login is cancelled like the first one and the panel
    // stays away.
    EXPECT_TRUE(fake->cancelled.contains("third"));
    EXPECT_FALSE(model->row(machine).panel);
}

namespace {

// Sends real requests from the client to the demo server, so the tests can check both what travels
// and how answers are read.
class SubscriptionsClientTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        // Hands each handler back unchanged, so the demo routes ask for no sign-in.
        const auto open = [](homesim::HomeServer::Handler h) { return h; };
        homesim::installCLISignInDemo(server(), open);
        homesim::installCLIUpdatesDemo(server(), open);
        client = std::make_unique<TolvaneSubscriptionsClient>(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false),
                                                              std::make_shared<URLSession>());
    }
    void TearDown() override
    {
        client.reset();
        test::HomesimTest::TearDown();
    }
    // Runs a task that must throw a SubscriptionsError and returns that error. If nothing is
    // thrown, the test is marked as failed but carries on with an empty error, so the caller's own
    // comparisons still run.
    template <class T> SubscriptionsError failure(QCoro::Task<T> task)
    {
        try {
            test::runTask(std::move(task));
        } catch (const SubscriptionsError& e) {
            return e;
        }
        ADD_FAILURE() << "expected a SubscriptionsError";
        return SubscriptionsError({}, {});
    }
    std::unique_ptr<TolvaneSubscriptionsClient> client;
};

} // namespace

// Checks the raw form of the requests, since an id with special characters can look right once
// decoded and still have been sent wrongly.
TEST_F(SubscriptionsClientTest, RequestsCarryTheirShapesAndIdsTravelEscaped)
{
    // The space and the ampersand are the point: unescaped, "a b&c" would end the machine value at
    // the ampersand and begin another query member.
    const SubscriptionStatus status = test::runTask(client->status(MachineID("a b&c"), CancellationToken::none()));
    EXPECT_EQ(status.machine, "a b&c");
    const auto sent = server().requestsTo("/api/home/tolvane-subscriptions/status").last();
    EXPECT_EQ(sent.rawPathAndQuery, "/api/home/tolvane-subscriptions/status?machine=a%20b%26c");
    // The status request, a GET, carries neither header, whereas the login POST below carries
    // both.
    EXPECT_FALSE(sent.hasHeader("Origin"));
    EXPECT_FALSE(sent.hasHeader("Content-Type"));

    const SubscriptionLoginStart start = test::runTask(client->login(MachineID("server"), "openai-codex", CancellationToken::none()));
    const auto login = server().requestsTo("/api/home/tolvane-subscriptions/login").last();
    EXPECT_EQ(QJsonDocument::fromJson(login.body).object(), (QJsonObject{{"machine", "server"}, {"provider", "openai-codex"}}));
    // An origin is scheme, host and port alone, so path and trailing slash are stripped from the
    // base URL before comparing.
    EXPECT_EQ(login.header("Origin"), baseUrl().toString(QUrl::RemovePath | QUrl::StripTrailingSlash).toUtf8());
    EXPECT_EQ(login.header("Content-Type"), "application/json");
    // The demo answers waiting to the first question and signedIn to the second, so an extra
    // loginState call before these would shift both results.
    EXPECT_EQ(test::runTask(client->loginState(start.loginId, CancellationToken::none())).state, SubscriptionLoginState::State::waiting);
    EXPECT_EQ(test::runTask(client->loginState(start.loginId, CancellationToken::none())).state, SubscriptionLoginState::State::signedIn);
    test::runTask(client->cancel(start.loginId, CancellationToken::none()));
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo("/api/home/tolvane-subscriptions/cancel").last().body).object(),
              (QJsonObject{{"loginId", start.loginId}}));

    // The route is registered and looked up by its decoded path, which would look the same with a
    // bare slash. Only the raw path shows that "a/b c" stayed one segment, as a%2Fb%20c.
    server().routeJson("GET", "/api/home/tolvane-subscriptions/login/a/b c", QJsonObject{{"state", "waiting"}});
    test::runTask(client->loginState("a/b c", CancellationToken::none()));
    EXPECT_EQ(server().requestsTo("/api/home/tolvane-subscriptions/login/a/b c").last().rawPathAndQuery,
              "/api/home/tolvane-subscriptions/login/a%2Fb%20c");
}

// Whatever goes wrong, from a refusal to a closed server, callers get the same error type with a
// code to branch on.
TEST_F(SubscriptionsClientTest, FailuresBecomeOneErrorWithCodeAndMessage)
{
    const SubscriptionsError refused = failure(client->login(MachineID("server"), "other", CancellationToken::none()));
    EXPECT_EQ(refused.code(), "unknown_provider");
    EXPECT_EQ(refused.message(), "That provider is not offered.");

    const QString status = "/api/home/tolvane-subscriptions/status";
    struct Case {
        SimResponse answer;
        const char* code;
        const char* message;
    };
    // A code in the body wins; without one it is built from the status, as in http_200 or
    // http_404. An HTML page counts as the server being unavailable even with status 200. JSON
    // that lacks the expected members gives bad_response and names the path, and a 401 gives
    // not_authenticated.
    const QList<Case> cases{
        {SimResponse::json(QJsonObject{{"ok", false}, {"error", "No CLI there"}}), "http_200", "No CLI there"},
        {SimResponse::json(QJsonObject{{"ok", false}, {"error", "Busy"}, {"code", "busy"}}), "busy", "Busy"},
        {SimResponse::html("<html><body>502</body></html>", 502), "server_unavailable", "Tolvane is not answering. Your last view is kept."},
        {SimResponse::text("", 404), "http_404", "The server could not do that (code 404)."},
        {SimResponse::text("<html><p>Sign in</p></html>", 200, "text/html; charset=utf-8"), "server_unavailable", "Tolvane is not answering. Your last view is kept."},
        {SimResponse::json(QJsonObject{{"machine", "server"}}), "bad_response", "Unexpected answer from /api/home/tolvane-subscriptions/status?machine=server."},
        {SimResponse::json(QJsonObject{}, 401), "not_authenticated", "You are signed out. Sign in again."},
    };
    for (const Case& c : cases) {
        // Each script answers one request, so no case leaks into the next.
        server().script("GET", status, c.answer);
        const SubscriptionsError e = failure(client->status(MachineID("server"), CancellationToken::none()));
        EXPECT_EQ(e.code(), QString::fromLatin1(c.code)) << c.message;
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    // Status 200 is not enough for a logout: an empty body cannot be read as an answer. The second
    // logout gets the demo's own answer and must pass without an error.
    server().script("POST", "/api/home/tolvane-subscriptions/logout", SimResponse::text("", 200, "application/json"));
    EXPECT_EQ(failure(client->logout(MachineID("server"), "openai-codex", CancellationToken::none())).code(), "bad_response");
    test::runTask(client->logout(MachineID("server"), "openai-codex", CancellationToken::none()));
    // Comes last, as nothing answers afterwards. A refused connection ends in the same code as the
    // HTML error page above.
    server().close();
    EXPECT_EQ(failure(client->status(MachineID("server"), CancellationToken::none())).code(), "server_unavailable");
}
