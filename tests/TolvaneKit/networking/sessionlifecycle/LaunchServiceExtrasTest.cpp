// The launch service's organisation, history, recordings, diff, settings,
// sitrep and fleet-update calls, and the OpenCode controls, against the
// stand-in server's demo routes.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/cli/CLIUpdateOperationResponse.h"
#include "TolvaneKit/networking/sessionactions/OpenCodeControlService.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"

#include "../tags/TagsTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>

using namespace tolvane;
using homesim::SimResponse;

namespace {

const QString kOrganization = QStringLiteral("/api/home/session-organization");
const QString kSettings = QStringLiteral("/api/cli-settings");
const QString kUpdate = QStringLiteral("/api/home/update");

class LaunchServiceExtrasTest : public test::TagsUsageTest {
protected:
    LaunchService launch() const { return LaunchService(client()); }
    OpenCodeControlService openCode() const { return OpenCodeControlService(client()); }
};

TEST_F(LaunchServiceExtrasTest, OrganisationCallsSendTheirBodiesAndReturnRefusals)
{
    // The machine, kind and reviewed arguments are empty here. The exact body comparison below
    // then shows that empty optionals are left out of the JSON instead of being sent as null.
    const SessionOrganizationActionResponse pinned =
        test::runTask(launch().performOrganizationAction(std::nullopt, "claude", "s-api-rate", SessionOrganizationAction::pin,
                                                         std::nullopt, std::nullopt));
    EXPECT_TRUE(pinned.ok);
    EXPECT_EQ(lastBody(kOrganization), (QJsonObject{{"cli", "claude"}, {"id", "s-api-rate"}, {"action", "pin"}}));
    EXPECT_EQ(server().requestsTo(kOrganization).last().method, "POST");

    // An empty order still goes out as an empty array. Dropping the key would turn "no pins left"
    // into a request without an order.
    test::runTask(launch().reorderPinnedSessions({}));
    EXPECT_EQ(lastBody(kOrganization), (QJsonObject{{"action", "reorder-pins"}, {"order", QJsonArray{}}}));

    const SessionOrganizationResponse read = test::runTask(launch().fetchSessionOrganization());
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.entries);

    // A refusal of this call comes back as a value with ok false and the server's text, so callers
    // must look at ok. An exception here would end the test before the checks.
    scriptJson("POST", kOrganization, R"({"ok":false,"error":"Archive only"})");
    const auto refused = test::runTask(launch().performOrganizationAction(
        QString("server"), "claude", "x", SessionOrganizationAction::classify, SessionOrganizationKind::agent, false));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Archive only");
    // The key has to be present with false. An absent key gives an undefined QJsonValue, which
    // does not equal false, so this tells an explicit false from an omitted one.
    EXPECT_EQ(lastBody(kOrganization).value("reviewed"), false);

    // The list is there but ok is not, and the whole answer is rejected as undecodable. A missing
    // ok is not read as false.
    scriptJson("GET", kOrganization, R"({"entries":[]})");
    const APIError noOk = failureOf<APIError>(launch().fetchSessionOrganization());
    EXPECT_EQ(noOk.kind(), APIError::Case::decoding);
}

TEST_F(LaunchServiceExtrasTest, PlainReads)
{
    const QList<HomeSession> history = test::runTask(launch().serverHistory(CLIKind("codex")));
    EXPECT_FALSE(history.isEmpty());
    // The request is copied out of the log, so the later calls in this test cannot change what is
    // being checked.
    const homesim::SimRequest get = server().requestsTo("/api/home/sessions").last();
    EXPECT_EQ(get.queryValue("machine"), "server");
    EXPECT_EQ(get.queryValue("cli"), "codex");
    // An ok answer without a session list must fail. Returning an empty history would look the
    // same as a machine that has none.
    scriptJson("GET", "/api/home/sessions", R"({"ok":true})");
    EXPECT_EQ(failureOf<APIError>(launch().serverHistory(CLIKind("codex"))).kind(), APIError::Case::decoding);

    const QList<RecordingsResponse::Recording> recordings = test::runTask(launch().recordings());
    // ASSERT instead of EXPECT, because the next line indexes the list and must not run when it is
    // empty.
    ASSERT_EQ(recordings.size(), 1);
    EXPECT_GT(recordings[0].size, 0);
    // One entry with a text where the number belongs fails the whole read. Bad recordings are not
    // skipped or given size 0.
    scriptJson("GET", "/api/recordings", R"({"ok":true,"recordings":[{"file":"a","size":"big","modified":"x"}]})");
    EXPECT_EQ(failureOf<APIError>(launch().recordings()).kind(), APIError::Case::decoding);

    const DiffResponse diff = test::runTask(launch().diff("/work/resizer & co"));
    EXPECT_EQ(diff.dir, "/work/resizer & co");
    EXPECT_EQ(diff.git, true);
    EXPECT_TRUE(diff.diff->contains("scale"));
    // The "&" in the directory has to leave as %26. Sent raw, it would end the query value after
    // "/work/resizer " and the server would look at another directory.
    EXPECT_TRUE(server().requestsTo("/api/fs/diff").last().rawPathAndQuery.contains("%26"));
}

TEST_F(LaunchServiceExtrasTest, SettingsAndSitrep)
{
    // One document serves two reads and a save, so differences between the results come from the
    // methods. cliSettings picks out the settings map by CLI key, while cliSettingsFull keeps the
    // surrounding fields such as user.
    const char* document = R"({"ok":true,"user":"owner","settings":{"claude":"--model sonnet","codex":"--full-auto"},)"
                           R"("importPreexisting":true,"dozozaziviz":{"enabled":true,"intervalMin":30}})";
    scriptJson("GET", kSettings, document);
    const auto settings = test::runTask(launch().cliSettings());
    EXPECT_EQ(settings.value("codex"), "--full-auto");
    scriptJson("GET", kSettings, document);
    const CliSettingsResponse full = test::runTask(launch().cliSettingsFull());
    EXPECT_EQ(full.user, "owner");

    // A body with nothing set must serialise to exactly "{}". Any default written out here would
    // overwrite a setting the caller did not touch.
    CliSettingsBody body;
    scriptJson("PUT", kSettings, document);
    test::runTask(launch().saveCliSettings(body));
    EXPECT_EQ(server().requestsTo(kSettings).last().body, "{}");
    EXPECT_EQ(server().requestsTo(kSettings).last().method, "PUT");

    // Only enabled is given a value, and the body check below expects that single key inside the
    // nested object. The interval therefore stays out of the request, although the answer reports
    // one.
    DozozazivizSettings supervisor;
    supervisor.enabled = false;
    scriptJson("PUT", kSettings, R"({"ok":true,"user":"owner","settings":{},"dozozaziviz":{"enabled":false,"intervalMin":30}})");
    const auto saved = test::runTask(launch().saveDozozaziviz(supervisor));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->enabled, false);
    EXPECT_EQ(lastBody(kSettings), (QJsonObject{{"dozozaziviz", QJsonObject{{"enabled", false}}}}));
    // A save answered with ok but without the settings block gives an empty optional and no error.
    // Callers have to test the result before using it.
    scriptJson("PUT", kSettings, R"({"ok":true,"settings":{}})");
    EXPECT_FALSE(test::runTask(launch().saveDozozaziviz(supervisor)));

    const QString path = QStringLiteral("/api/home/dozozaziviz-sitrep");
    EXPECT_EQ(test::runTask(launch().sitrepNow()), "Sitrep queued for the supervisor.");
    EXPECT_EQ(server().requestsTo(path).last().body, "{}");
    // An answer without ok or text counts as accepted here and gets the stock sentence. The next
    // two answers show that an explicit false is what makes this call throw.
    scriptJson("POST", path, "{}");
    EXPECT_EQ(test::runTask(launch().sitrepNow()), "Sitrep requested.");
    scriptJson("POST", path, R"({"ok":false})");
    EXPECT_EQ(failureOf<APIError>(launch().sitrepNow()).errorDescription(), "Network error: sitrep refused");
    // text() gives the bare server sentence, while errorDescription() in the check before it puts
    // "Network error: " in front. Comparing the wrong one of the two would fail on the prefix.
    scriptJson("POST", path, R"({"ok":false,"error":"Supervisor is off"})");
    EXPECT_EQ(failureOf<APIError>(launch().sitrepNow()).text(), "Supervisor is off");
}

TEST_F(LaunchServiceExtrasTest, UpdateAllPollsEachSecondWhileRunning)
{
    // Declared before the task because updateAll holds a pointer to it across its waits. The test
    // moves time by hand, so no real second passes.
    ManualClock clock;
    // The service is a temporary that ends with this statement while the task is still pending.
    // The coroutine therefore has to carry what it needs across its waits without going back to
    // the service object.
    QCoro::Task<QByteArray> run = launch().updateAll(&clock);
    // A pending sleeper means the first answer has been handled and the run is waiting. Advancing
    // the clock before that point would move time with nobody asleep.
    test::waitUntil([&] { return clock.pendingSleepers() == 1; });
    EXPECT_EQ(server().requestsTo(kUpdate).size(), 1);
    // 999 ms is one short of the interval, so no second request may appear. Advancing by 1 more
    // completes the 1000 ms and releases the first poll.
    clock.advance(999);
    // Gives a run that woke too early the chance to send its request before the count is taken.
    // Without it the check could pass just because the event loop had not turned.
    QCoreApplication::processEvents();
    EXPECT_EQ(server().requestsTo(kUpdate).size(), 1);
    clock.advance(1);
    // The demo run stays "running" for three reads, then ends with errors.
    for (qsizetype sent = 2; sent <= 4; ++sent) {
        // Both conditions are needed: the request count rises before its answer is handled, and
        // the sleeper shows that the answer was "running" again. Requests 2, 3 and 4 each end in a
        // new wait, and the last advance releases request 5.
        test::waitUntil([&] { return clock.pendingSleepers() == 1 && server().requestsTo(kUpdate).size() == sent; });
        clock.advance(1'000);
    }
    const QByteArray bytes = test::runTask(std::move(run));
    const auto answer = CLIUpdateOperationResponse::fromJson(json::parse(bytes));
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.operation.state, "complete_with_errors");
    const QList<homesim::SimRequest> seen = server().requestsTo(kUpdate);
    // One start plus four polls makes five. The size is asserted because the next line indexes the
    // list, where entry 1 is the first poll and must carry the id of the run.
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[1].queryValue("id"), answer.operation.id);

    // A run that is not exactly "running" is not waited for.
    scriptJson("POST", kUpdate, R"({"ok":false,"operation":{"id":"u","state":"Running","startedAt":"t","machines":[]}})");
    // Nobody advances the clock during this call, so a run that did wait would not finish. The
    // count going from 5 to 6 confirms a single request, and the ok false in the answer does not
    // make updateAll throw.
    const QByteArray done = test::runTask(launch().updateAll(&clock));
    EXPECT_EQ(CLIUpdateOperationResponse::fromJson(json::parse(done)).operation.state, "Running");
    EXPECT_EQ(server().requestsTo(kUpdate).size(), 6);
}

TEST_F(LaunchServiceExtrasTest, UpdateAllEndsWithACancelledWait)
{
    ManualClock clock;
    CancellationToken token;
    QCoro::Task<QByteArray> run = launch().updateAll(&clock, token);
    test::waitUntil([&] { return clock.pendingSleepers() == 1; });
    // The run is asleep at this point, so the token has to wake it. The clock is not moved in this
    // test, which rules out the interval running out as the cause.
    token.cancel();
    EXPECT_THROW(test::runTask(std::move(run)), std::exception);
    // Still just the start request: a cancelled wait must not be followed by one more poll.
    EXPECT_EQ(server().requestsTo(kUpdate).size(), 1);
}

TEST_F(LaunchServiceExtrasTest, OpenCodeRenameNeedsTheFullConfirmation)
{
    EXPECT_EQ(test::runTask(openCode().rename("oc-118", "Plugin API", MachineID("workstation"))), "Plugin API");
    EXPECT_EQ(lastBody("/api/home/opencode/sessions/oc-118/title"),
              (QJsonObject{{"title", "Plugin API"}, {"machine", "workstation"}}));

    const QString title = QStringLiteral("/api/home/opencode/sessions/oc-118/title");
    // Each row is a whole answer to the same rename. The error text of the answer wins where there
    // is one, even beside ok true as in the "another id" row, and the fixed sentence is used
    // otherwise.
    const struct {
        const char* name;
        const char* answer;
        const char* result; // empty: refused
        const char* message;
    } cases[] = {
        {"title differs in case", R"({"ok":true,"machine":"server","cli":"opencode","id":"oc-118","title":"PLUGIN"})", "PLUGIN", ""},
        {"cli case", R"({"ok":true,"machine":"server","cli":"OpenCode","id":"oc-118","title":"x"})", "",
         "The owner did not confirm the OpenCode title."},
        {"no machine", R"({"ok":true,"cli":"opencode","id":"oc-118","title":"x"})", "",
         "The owner did not confirm the OpenCode title."},
        {"another id", R"({"ok":true,"machine":"server","cli":"opencode","id":"oc-204","title":"x","error":"moved"})", "", "moved"},
        {"ok false", R"({"ok":false,"error":"Title rejected"})", "", "Title rejected"},
        {"no title", R"({"ok":true,"machine":"server","cli":"opencode","id":"oc-118"})", "",
         "The owner did not confirm the OpenCode title."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptJson("PUT", title, c.answer);
        // Tests the first character of the expected title, so an empty string marks a refusal. The
        // accepted row sends "plugin" and expects "PLUGIN": the title returned is the server's,
        // not an echo of the argument.
        if (*c.result) {
            EXPECT_EQ(test::runTask(openCode().rename("oc-118", "plugin", MachineID("server"))), c.result);
            continue;
        }
        const APIError e = failureOf<APIError>(openCode().rename("oc-118", "plugin", MachineID("server")));
        // The answer arrived, yet an unconfirmed rename is reported as a transport error. Even the
        // row without a title, which might look like a decoding matter, ends up here.
        EXPECT_EQ(e.kind(), APIError::Case::transport);
        EXPECT_EQ(e.text(), c.message);
        EXPECT_EQ(e.errorDescription(), QStringLiteral("Network error: ") + c.message);
    }
}

TEST_F(LaunchServiceExtrasTest, OpenCodeCommandsAndSettings)
{
    const QList<OpenCodeCommand> commands = test::runTask(openCode().commands("oc-204"));
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0].name, "review");
    const QString commandsPath = QStringLiteral("/api/home/opencode/sessions/oc-204/commands");
    // An empty list is a valid answer, in contrast to the next one, where an entry with just a
    // name and a description is too incomplete to decode and fails the call.
    scriptJson("GET", commandsPath, R"({"commands":[]})");
    EXPECT_TRUE(test::runTask(openCode().commands("oc-204")).isEmpty());
    scriptJson("GET", commandsPath, R"({"commands":[{"name":"a","description":"b"}]})");
    EXPECT_EQ(failureOf<APIError>(openCode().commands("oc-204")).kind(), APIError::Case::decoding);

    // Empty arguments are sent as an empty string and the key stays in the body, unlike the
    // optional settings further down, which are omitted.
    test::runTask(openCode().run("oc-204", "review", ""));
    EXPECT_EQ(lastBody(commandsPath), (QJsonObject{{"command", "review"}, {"arguments", ""}}));
    // The call completes even when the body says ok false. A caller cannot take a normal return
    // from run as proof that the command was accepted.
    scriptJson("POST", commandsPath, R"({"ok":false})");
    EXPECT_NO_THROW(test::runTask(openCode().run("oc-204", "review", "src/")));

    const QString settingsPath = QStringLiteral("/api/home/opencode/sessions/oc-204/settings");
    // The exact bytes are compared: three empty optionals give "{}", and setting the middle one
    // adds just its own key. A null in their place could be taken as an order to clear the value.
    test::runTask(openCode().save("oc-204", std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(server().requestsTo(settingsPath).last().body, "{}");
    test::runTask(openCode().save("oc-204", std::nullopt, QString("plan"), std::nullopt));
    EXPECT_EQ(server().requestsTo(settingsPath).last().body, R"({"agent":"plan"})");
    const OpenCodeSettingsCatalog catalog = test::runTask(openCode().settings("oc-204"));
    EXPECT_EQ(catalog.settings.agent, "plan");
    EXPECT_EQ(catalog.availableAgents, (QStringList{"build", "plan"}));

    // Empty parts decode to the same value as a default catalog. The two answers after it each
    // drop one key, defaults and then availableAgents, and both fail, so these keys may be empty
    // but not absent.
    scriptJson("GET", settingsPath, R"({"settings":{},"defaults":{},"availableAgents":[]})");
    const OpenCodeSettingsCatalog bare = test::runTask(openCode().settings("oc-204"));
    EXPECT_EQ(bare, OpenCodeSettingsCatalog{});
    scriptJson("GET", settingsPath, R"({"settings":{},"availableAgents":[]})");
    EXPECT_EQ(failureOf<APIError>(openCode().settings("oc-204")).kind(), APIError::Case::decoding);
    scriptJson("GET", settingsPath, R"({"settings":{},"defaults":{}})");
    EXPECT_EQ(failureOf<APIError>(openCode().settings("oc-204")).kind(), APIError::Case::decoding);

    // An id with a "/" and a space stays one path segment.
    server().routeJson("GET", "/api/home/opencode/sessions/a b/c/commands", QJsonObject{{"commands", QJsonArray{}}});
    // The route above is registered under the plain path, while the log is checked for the encoded
    // one. An unescaped "/" would split the id into two segments and address another resource.
    test::runTask(openCode().commands("a b/c"));
    EXPECT_TRUE(server().requests().last().rawPathAndQuery.endsWith("/a%20b%2Fc/commands"));
}

TEST(OpenCodeRenameLabel, UuidIdsRenameOnlyTheDisplayName)
{
    // Hex digits in either case count, but the form must be the bare 36 characters with hyphens.
    // The same digits in braces or without hyphens are refused below, as is an empty id.
    EXPECT_TRUE(OpenCodeControlService::renameIsDisplayOnly("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"));
    EXPECT_TRUE(OpenCodeControlService::renameIsDisplayOnly("5F0C6A1E-2B7D-4C1E-9A57-0D4F3B2E8C11"));
    EXPECT_FALSE(OpenCodeControlService::renameIsDisplayOnly("{5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11}"));
    EXPECT_FALSE(OpenCodeControlService::renameIsDisplayOnly("5f0c6a1e2b7d4c1e9a570d4f3b2e8c11"));
    EXPECT_FALSE(OpenCodeControlService::renameIsDisplayOnly("ses_abc123"));
    EXPECT_FALSE(OpenCodeControlService::renameIsDisplayOnly(""));
    // The label follows the same test as above, so the button text and the effect of the rename
    // cannot disagree for these ids.
    EXPECT_EQ(OpenCodeControlService::renameLabel("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"), "Rename display name");
    EXPECT_EQ(OpenCodeControlService::renameLabel("ses_abc123"), "Rename");
}

} // namespace
