/*
 * Checks the store that lists hosted MCP grants, switches automatic control for a grant and
 * revokes grants, against the fixture's simulated server. Each test loads the grants first, then
 * starts a change and waits until a notice or an error appears. The tests pin down that the
 * server's answer, not the request, decides which entries change, that failures leave grants and
 * endpoint as they were, and that the password reaches the request body but neither the log nor an
 * error text.
 */
#include "ConnectorsStoreFixture.h"

#include "TolvaneKit/stores/connectors/HostedMCPConnectionsStore.h"

#include <QtTest/QSignalSpy>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Shared by the GET that lists the grants and the DELETE that revokes one, so hit counts and
// bodies read for this path can come from either.
const QString kGrantsPath = QStringLiteral("/api/home/mcp/grants");
const QString kGrantControlPath = QStringLiteral("/api/home/mcp/grants/control");
// Distinctive enough that finding it in a log line or message can only mean that the store passed
// it on.
const QString kGrantsPassword = QStringLiteral("correct-horse-battery");

// Builds a grant without a controlLease; a test that wants automatic control on inserts one. The
// client id follows from the id: "dup" gives "client-dup".
QJsonObject hostedGrantJson(const QString& id, const QString& label)
{
    return QJsonObject{{"id", id}, {"clientId", "client-" + id}, {"label", label}, {"scopes", QJsonArray{"tolvane.sessions.read"}}};
}

class HostedMCPConnectionsStoreTest : public test::ConnectorsStoreFixture {
protected:
    void SetUp() override
    {
        ConnectorsStoreFixture::SetUp();
        store = std::make_unique<HostedMCPConnectionsStore>(client());
    }
    void TearDown() override
    {
        store.reset();
        ConnectorsStoreFixture::TearDown();
    }

    void load()
    {
        // The wait relies on load() raising isLoading before it returns; otherwise it would end
        // before the request was answered.
        store->load();
        ASSERT_TRUE(test::waitUntil([&] { return !store->isLoading(); }));
    }
    /// Waits for the outcome of a control change or revoke.
    void settle() { ASSERT_TRUE(test::waitUntil([&] { return store->notice() || store->error(); })); }
    const HostedMCPGrant& grant(const QString& id) const
    {
        for (const HostedMCPGrant& g : store->grants())
            if (g.id == id) return g;
        // Googletest reports the exception as a failure and ends the test body, so no caller goes
        // on with a grant that does not exist.
        throw std::runtime_error("no grant " + id.toStdString());
    }

    std::unique_ptr<HostedMCPConnectionsStore> store;
};

} // namespace

TEST_F(HostedMCPConnectionsStoreTest, LoadsTheDemoGrantsAndSignalsEveryAssignment)
{
    EXPECT_TRUE(store->grants().isEmpty());
    EXPECT_EQ(store->endpoint(), "");
    EXPECT_FALSE(store->isLoading());
    EXPECT_FALSE(store->error());
    EXPECT_FALSE(store->notice());
    EXPECT_EQ(hits(kGrantsPath), 0);

    // Connected after construction, so only what load() assigns is counted. Skipping the signal
    // for an unchanged value would break both counts, since the second load must bring 5 more.
    QSignalSpy changes(store.get(), &HostedMCPConnectionsStore::changed);
    load();
    ASSERT_EQ(store->grants().size(), 2);
    EXPECT_EQ(store->grants()[0].label, "Claude");
    EXPECT_TRUE(store->grants()[0].automaticControlEnabled());
    EXPECT_FALSE(store->grants()[1].automaticControlEnabled());
    EXPECT_EQ(store->endpoint(), "https://home.example.com/mcp");
    // isLoading on, error cleared, grants, endpoint, isLoading off.
    EXPECT_EQ(changes.count(), 5);
    load(); // the same answer: every assignment is announced again
    EXPECT_EQ(changes.count(), 10);
}

TEST_F(HostedMCPConnectionsStoreTest, ControlChangeTakesTheServersGrant)
{
    load();
    Log::Capture log;
    store->setAutomaticControl(grant("grant-chat"), true, kGrantsPassword);
    settle();
    EXPECT_EQ(store->notice(), "Automatic control is on for ChatGPT.");
    EXPECT_TRUE(grant("grant-chat").automaticControlEnabled());
    const QJsonObject on = lastBody(kGrantControlPath);
    // The whole object is compared, so a missing, renamed or additional key fails too.
    EXPECT_EQ(on, (QJsonObject{{"id", "grant-chat"}, {"enabled", true}, {"password", kGrantsPassword}}));

    store->setAutomaticControl(grant("grant-claude"), false, kGrantsPassword);
    // settle() accepts any notice, including the one from the first change, so this waits for the
    // exact text of the second.
    ASSERT_TRUE(test::waitUntil([&] { return store->notice() == QStringLiteral("Automatic control is off for Claude."); }));
    EXPECT_FALSE(grant("grant-claude").automaticControlEnabled());
    // Switching off still carries the password.
    EXPECT_EQ(lastBody(kGrantControlPath).value("password").toString(), kGrantsPassword);
    // The default of true makes a body without "enabled" fail here instead of passing as off.
    EXPECT_FALSE(lastBody(kGrantControlPath).value("enabled").toBool(true));
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(kGrantsPassword)) << line.toStdString();
}

TEST_F(HostedMCPConnectionsStoreTest, EveryEntryWithTheAnswersIdIsReplaced)
{
    // Two of the three grants share the id "dup", with another between them. This shows that
    // replacing does not stop at the first match and keeps the order.
    server().script("GET", kGrantsPath,
                    SimResponse::json(QJsonObject{{"ok", true},
                                                  {"endpoint", "e"},
                                                  {"grants", QJsonArray{hostedGrantJson("dup", "One"), hostedGrantJson("other", "Other"),
                                                                        hostedGrantJson("dup", "Two")}}}));
    load();
    QJsonObject changed = hostedGrantJson("dup", "Renamed");
    changed.insert("controlLease", QJsonObject{{"mode", "until-revoked"}});
    server().script("PUT", kGrantControlPath, SimResponse::json(QJsonObject{{"ok", true}, {"grant", changed}, {"message", ""}}));
    store->setAutomaticControl(store->grants()[0], true, kGrantsPassword);
    settle();
    ASSERT_EQ(store->grants().size(), 3);
    EXPECT_EQ(store->grants()[0].label, "Renamed");
    EXPECT_EQ(store->grants()[1].label, "Other");
    EXPECT_EQ(store->grants()[2].label, "Renamed");
    EXPECT_EQ(store->notice(), ""); // an empty message is a notice, not none

    // An answer for a grant that is not listed adds nothing and still shows its message.
    server().script("PUT", kGrantControlPath,
                    SimResponse::json(QJsonObject{{"ok", true}, {"grant", hostedGrantJson("stranger", "S")}, {"message", "Done."}}));
    store->setAutomaticControl(store->grants()[1], true, kGrantsPassword);
    ASSERT_TRUE(test::waitUntil([&] { return store->notice() == QStringLiteral("Done."); }));
    EXPECT_EQ(store->grants().size(), 3);
}

TEST_F(HostedMCPConnectionsStoreTest, RevokeRemovesEvenWhenTheAnswerSaysNotOk)
{
    load();
    // The "ok" flag in the body does not count here: the HTTP call succeeded, so the grant goes.
    script("grant-revoke", "ok-false");
    store->revoke(grant("grant-chat"));
    settle();
    EXPECT_EQ(store->notice(), "Disconnected ChatGPT.");
    ASSERT_EQ(store->grants().size(), 1);
    EXPECT_EQ(store->grants()[0].id, "grant-claude");
    EXPECT_EQ(lastBody(kGrantsPath), QJsonObject({{"id", "grant-chat"}}));

    // The answer's grant decides what goes; the notice names the one asked for.
    server().script("DELETE", kGrantsPath, SimResponse::json(QJsonObject{{"ok", true}, {"grant", hostedGrantJson("nobody", "N")}}));
    store->revoke(grant("grant-claude"));
    ASSERT_TRUE(test::waitUntil([&] { return store->notice() == QStringLiteral("Disconnected Claude."); }));
    EXPECT_EQ(store->grants().size(), 1);
}

TEST_F(HostedMCPConnectionsStoreTest, FailuresShowTheirTextAndKeepTheGrants)
{
    load();
    // A copy taken before the failures, so each case is compared with the same untouched list.
    const auto before = store->grants();
    struct Case {
        const char* route;
        const char* answer;
        const char* error;
    };
    // These texts have no "Tap Retry" ending, and a 404 shows the server's own "not_found". Both
    // routes must report the path they called when the shape is wrong.
    const Case cases[] = {
        {"grant-control", "500", "The home server hit an internal error"},
        {"grant-control", "wrong-shape", "Unexpected response shape from /api/home/mcp/grants/control."},
        {"grant-revoke", "404", "not_found"},
        {"grant-revoke", "wrong-shape", "Unexpected response shape from /api/home/mcp/grants."},
    };
    // Lives across all the cases and the password answer below, so one check at the end covers
    // them together.
    Log::Capture log;
    for (const Case& c : cases) {
        script(c.route, c.answer);
        if (QLatin1String(c.route) == QLatin1String("grant-control")) store->setAutomaticControl(before[0], true, kGrantsPassword);
        else store->revoke(before[0]);
        settle();
        EXPECT_EQ(store->error(), QLatin1String(c.error)) << c.answer;
        EXPECT_FALSE(store->notice()) << c.answer;
        EXPECT_EQ(store->grants(), before) << c.answer;
    }
    // A server that repeats the password in its failure does not get it shown.
    server().script("PUT", kGrantControlPath, SimResponse::error(500, "Password " + kGrantsPassword + " is wrong"));
    store->setAutomaticControl(before[0], true, kGrantsPassword);
    settle();
    EXPECT_EQ(store->error(), "Password [REDACTED] is wrong");
    EXPECT_TRUE(log.lines().isEmpty()); // this store logs and reports nothing
    EXPECT_TRUE(reportBodies().isEmpty());

    // A failed load must also leave the endpoint alone, not just the grants.
    script("grants", "wrong-shape");
    load();
    EXPECT_EQ(store->error(), "Unexpected response shape from /api/home/mcp/grants.");
    EXPECT_EQ(store->grants(), before);
    EXPECT_EQ(store->endpoint(), "https://home.example.com/mcp");
}

TEST_F(HostedMCPConnectionsStoreTest, CancelledLoadShowsCancelled)
{
    load();
    script("grants", "stall");
    CancellationToken token = store->load();
    ASSERT_TRUE(store->isLoading());
    // The load at the top made the first hit, so the second is the stalled request; cancelling
    // before it arrives would test something else.
    ASSERT_TRUE(waitForHits(kGrantsPath, 2));
    token.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return !store->isLoading(); }));
    // Cancelling is shown as an error here, while the grants from the first load stay in place.
    EXPECT_EQ(store->error(), "Cancelled.");
    EXPECT_EQ(store->grants().size(), 2);
}
