// The organisation, workers, type and tag routes of the demo fleet, called
// through the API client: what the server received and what the client made
// of good, refused and wrongly shaped answers.
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneKit/models/organizer/SessionTagCleanup.h"
#include "TolvaneKit/models/organizer/SessionTags.h"
#include "TolvaneKit/models/organizer/SessionWorkers.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/demo/OrganizerDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

// Runs real client calls against the demo server and checks both sides: the request the server
// recorded and the value the client decoded. The fixture installs the demo routes before each
// test, and the get and post helpers run one call to its end. Within a test the server keeps its
// state, so a post changes what later calls return and the order of steps matters. Scripted
// answers replace the demo's reply where a test needs a refused or malformed one.
const QString kOrganization = QStringLiteral("/api/home/session-organization");
const QString kTags = QStringLiteral("/api/home/session-tags");

// Owns the URL session and wraps the asynchronous client in blocking helpers, so that the tests
// read as straight sequences of calls.
class OrganizerRoutesTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the demo routes are installed on the server it
        // provides.
        HomesimTest::SetUp();
        session = std::make_unique<URLSession>();
        // The wrapper hands every handler back unchanged, so the demo routes run as they are.
        homesim::installOrganizerDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
    }

    // The client gets a raw pointer to the fixture's session, so no client may be used before
    // SetUp or outlive the fixture.
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<FixtureAuth>(), session.get(), nullptr, false); }

    template <class T> T get(const Endpoint& route) const
    {
        // The client is a named local so that it lives until runTask returns. A temporary would be
        // destroyed at the end of the statement that creates the task, before the task is run to
        // its end.
        const APIClient api = client();
        auto task = api.get<T>(route);
        return test::runTask(std::move(task));
    }

    template <class T> T post(const Endpoint& route, QByteArray body) const
    {
        const APIClient api = client();
        auto task = api.post<T>(route, std::move(body));
        return test::runTask(std::move(task));
    }

    // Returns the APIError of a failed read, or nullopt when the answer decoded. Other exception
    // types are not caught and fail the test by themselves.
    template <class T> std::optional<APIError> getFailure(const Endpoint& route) const
    {
        try {
            get<T>(route);
        } catch (const APIError& e) {
            return e;
        }
        return std::nullopt;
    }

    // Records a test failure and returns an empty request when nothing reached the path, because
    // last() must not be called on an empty list. EXPECT is used since ASSERT cannot return from a
    // function that has a value to return.
    SimRequest lastRequestTo(const QString& path)
    {
        const QList<SimRequest> seen = server().requestsTo(path);
        EXPECT_FALSE(seen.isEmpty()) << path.toStdString();
        return seen.isEmpty() ? SimRequest{} : seen.last();
    }

    std::unique_ptr<URLSession> session;
};

TEST_F(OrganizerRoutesTest, EachActionIsSentAsBuiltAndAnswered)
{
    EXPECT_EQ(Endpoint::sessionOrganization().requestTimeoutInterval(u"GET"), 15);
    EXPECT_EQ(Endpoint::sessionOrganization().requestTimeoutInterval(u"POST"), 15);
    using A = SessionOrganizationAction;
    // The order matters: unpin needs the pin before it, and restore has two archiving actions to
    // undo. Only classify carries a kind and only reviewArchive sets the last field.
    const SessionOrganizationActionRequest requests[] = {
        {QStringLiteral("server"), "claude", "s-docs-search", A::pin, {}, {}},
        {QStringLiteral("server"), "claude", "s-docs-search", A::unpin, {}, {}},
        {QStringLiteral("workstation"), "codex", "s-flaky-tests", A::classify, SessionOrganizationKind::agent, {}},
        {QStringLiteral("workstation"), "codex", "s-flaky-tests", A::archive, {}, {}},
        {QStringLiteral("workstation"), "codex", "s-flaky-tests", A::reviewArchive, {}, true},
        {QStringLiteral("workstation"), "codex", "s-flaky-tests", A::restore, {}, {}},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.toBytes().toStdString());
        const auto answer = post<SessionOrganizationActionResponse>(Endpoint::sessionOrganization(), request.toBytes());
        const SimRequest seen = lastRequestTo(kOrganization);
        EXPECT_EQ(seen.method, "POST");
        // Comparing with the same bytes shows that the client passes the body on unchanged.
        EXPECT_EQ(seen.body, request.toBytes());
        EXPECT_EQ(seen.header("content-type"), "application/json");
        ASSERT_TRUE(answer.ok);
        // ASSERT stops the test here, since the lines below dereference the entry.
        ASSERT_TRUE(answer.entry);
        // The key joins machine, cli and id with bars, as in "server|claude|s-docs-search". Every
        // request in the table sets its machine, so the dereference holds.
        EXPECT_EQ(answer.entry->orgKey(), QStringLiteral("%1|%2|%3").arg(*request.machine, request.cli, request.id));
        switch (request.action) {
        case A::pin: EXPECT_TRUE(answer.entry->isPinned()); break;
        case A::unpin: EXPECT_FALSE(answer.entry->isPinned()); break;
        case A::classify: EXPECT_EQ(answer.entry->kind, SessionOrganizationKind::agent); break;
        // Both actions must leave the entry archived; reviewArchive acts on one that the row
        // before has already archived.
        case A::archive:
        case A::reviewArchive:
            EXPECT_TRUE(answer.entry->isArchived());
            ASSERT_TRUE(answer.entry->archivedSnapshot);
            // The requests carry no title, so the one in the snapshot was filled in by the server.
            EXPECT_EQ(answer.entry->archivedSnapshot->title, "Hunt the flaky UI tests");
            break;
        case A::restore: EXPECT_FALSE(answer.entry->isArchived()); break;
        }
    }
    // This classify names no kind. The refusal arrives as a normal answer with ok false and an
    // error text, so post returns it and does not throw.
    const auto refused = post<SessionOrganizationActionResponse>(
        Endpoint::sessionOrganization(), QByteArray(R"({"machine":"server","cli":"claude","id":"x","action":"classify"})"));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error);
}

TEST_F(OrganizerRoutesTest, ASavedPinnedOrderReadsBackInTheNewOrder)
{
    const auto read = get<SessionOrganizationResponse>(Endpoint::sessionOrganization());
    ASSERT_TRUE(read.ok && read.entries);
    const QStringList current = read.pinnedOrder();
    // This starting order comes from the demo data; the merge below depends on it.
    EXPECT_EQ(current, (QStringList{"server|claude|s-api-rate", "server|claude|orch-7d41c2a9b3e5",
                                    "workstation|claude|s-onboarding", "studio-mac|claude|s-xcode-cloud"}));

    // The owner drags the Xcode Cloud pin to the top of the two shown pins.
    const QList<SessionTagIdentity> visible = {{"studio-mac", "claude", "s-xcode-cloud"}, {"server", "claude", "s-api-rate"}};
    // Only the visible pins change places, and they do so within the slots they already held. They
    // hold slots 0 and 3 of the four, so Xcode Cloud moves to 0 and s-api-rate to 3, while the two
    // pins between them stay put.
    const auto merged = SessionOrganizer::mergedPinnedOrder(*read.entries, current, visible);
    const SessionOrganizationReorderPinsRequest save{merged};
    const auto saved = post<SessionOrganizationResponse>(Endpoint::sessionOrganization(), save.toBytes());
    EXPECT_EQ(lastRequestTo(kOrganization).body, save.toBytes());
    ASSERT_TRUE(saved.ok);

    const QStringList expected = {"studio-mac|claude|s-xcode-cloud", "server|claude|orch-7d41c2a9b3e5",
                                  "workstation|claude|s-onboarding", "server|claude|s-api-rate"};
    EXPECT_EQ(saved.pinnedOrder(), expected);
    // A fresh read shows that the server stored the order and did not just echo it.
    EXPECT_EQ(get<SessionOrganizationResponse>(Endpoint::sessionOrganization()).pinnedOrder(), expected);

    // Saving no pins sends an empty order.
    post<SessionOrganizationResponse>(Endpoint::sessionOrganization(), SessionOrganizationReorderPinsRequest{}.toBytes());
    // The order key is still sent when empty, as an empty array.
    EXPECT_EQ(lastRequestTo(kOrganization).body, QByteArray(R"({"action":"reorder-pins","order":[]})"));
}

TEST_F(OrganizerRoutesTest, WrongAnswersFailTheWholeRead)
{
    // A bare ok false is a complete answer: it decodes, with no error text, and does not throw.
    server().script("GET", kOrganization, SimResponse::json(QJsonObject{{"ok", false}}));
    const auto refused = get<SessionOrganizationResponse>(Endpoint::sessionOrganization());
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error);

    // The first entry is good and the second has an unknown kind; the one bad entry must fail the
    // read, not be skipped.
    const QJsonArray badKind{QJsonObject{{"cli", "c"}, {"id", "a"}, {"kind", "agent"}},
                             QJsonObject{{"cli", "c"}, {"id", "b"}, {"kind", "helper"}}};
    server().script("GET", kOrganization, SimResponse::json(QJsonObject{{"ok", true}, {"entries", badKind}}));
    const auto kindFailure = getFailure<SessionOrganizationResponse>(Endpoint::sessionOrganization());
    ASSERT_TRUE(kindFailure);
    EXPECT_EQ(kindFailure->kind(), APIError::Case::decoding);

    // The entry is valid here, so the missing ok is the sole cause of the failure.
    server().script("GET", kOrganization,
                    SimResponse::json(QJsonObject{{"entries", QJsonArray{QJsonObject{{"cli", "c"}, {"id", "a"}, {"kind", "agent"}}}}}));
    const auto noOk = getFailure<SessionOrganizationResponse>(Endpoint::sessionOrganization());
    ASSERT_TRUE(noOk);
    EXPECT_EQ(noOk->kind(), APIError::Case::decoding);

    // The next unscripted read is the demo's own again.
    EXPECT_TRUE(get<SessionOrganizationResponse>(Endpoint::sessionOrganization()).ok);
}

TEST_F(OrganizerRoutesTest, WorkersWithAnEscapedQueryAndTypeChanges)
{
    const auto workers = get<SessionWorkersResponse>(Endpoint::sessionWorkers("server", "claude", "orch-7d41c2a9b3e5"));
    ASSERT_TRUE(workers.ok);
    // The answer repeats the parent it was asked about, which lets a caller match it to its
    // request.
    EXPECT_TRUE(workers.isFor("server", "claude", "orch-7d41c2a9b3e5"));
    EXPECT_EQ(workers.workers.size(), 4);

    // These values hold characters with a meaning in URLs: space, ampersand, slash, question mark
    // and equals sign. Left unescaped, "&co" would start a new query parameter.
    const auto odd = get<SessionWorkersResponse>(Endpoint::sessionWorkers("my mac&co", "claude", "a b/c?d=1"));
    const SimRequest seen = lastRequestTo("/api/home/sessions/workers");
    // The raw text is compared because decoded values would hide how they were escaped; a space
    // becomes %20, not a plus sign.
    EXPECT_EQ(seen.rawPathAndQuery, "/api/home/sessions/workers?machine=my%20mac%26co&cli=claude&id=a%20b%2Fc%3Fd%3D1");
    EXPECT_TRUE(odd.isFor("my mac&co", "claude", "a b/c?d=1"));
    // A parent the demo does not know gives an empty list, not an error.
    EXPECT_TRUE(odd.workers.isEmpty());

    const ChangeSessionTypeRequest change{"server", "claude", "s-grafana", SessionType::automation};
    const auto changed = post<ChangeSessionTypeResponse>(Endpoint::sessionType(), change.toBytes());
    EXPECT_TRUE(changed.ok);
    EXPECT_EQ(lastRequestTo("/api/home/sessions/type").body, change.toBytes());
    // An unknown session is refused inside the answer, with a message fit to show.
    const auto unknown = post<ChangeSessionTypeResponse>(
        Endpoint::sessionType(), ChangeSessionTypeRequest{"server", "claude", "nope", SessionType::main}.toBytes());
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.failureMessage(), "No such session.");

    server().script("POST", "/api/home/sessions/type", SimResponse::json(QJsonObject{{"error", "x"}}));
    // The catch is written out because getFailure covers only GET; reaching ADD_FAILURE means
    // nothing was thrown.
    try {
        post<ChangeSessionTypeResponse>(Endpoint::sessionType(), change.toBytes());
        ADD_FAILURE() << "an answer without ok decoded";
    } catch (const APIError& e) {
        EXPECT_EQ(e.kind(), APIError::Case::decoding);
    }
}

TEST_F(OrganizerRoutesTest, TagsAddRemoveAndADryRunCleanUp)
{
    const auto index = get<SessionTagIndex>(Endpoint::sessionTags());
    ASSERT_TRUE(index.ok);
    ASSERT_TRUE(index.limits);
    // The server's limits must equal the client's built-in fallback, or the two would drift apart.
    EXPECT_EQ(*index.limits, SessionTagLimits::fallback());

    const SessionTagIdentity grafana{"server", "claude", "s-grafana"};
    const SessionTagChangeRequest add{SessionTagChangeRequest::Action::add, grafana, "dashboards"};
    const auto added = post<SessionTagUpdate>(Endpoint::sessionTags(), add.toBytes());
    EXPECT_EQ(lastRequestTo(kTags).body, add.toBytes());
    EXPECT_TRUE(added.ok);
    EXPECT_EQ(added.session.rowKey(), grafana.rowKey());
    // Checked with ASSERT because the next line indexes the list. A size of one also shows that
    // the session had no tags before.
    ASSERT_EQ(added.session.tags.size(), 1);
    EXPECT_EQ(added.session.tags[0].name, "dashboards");

    const auto removed = post<SessionTagUpdate>(
        Endpoint::sessionTags(), SessionTagChangeRequest{SessionTagChangeRequest::Action::remove, grafana, "dashboards"}.toBytes());
    EXPECT_TRUE(removed.session.tags.isEmpty());

    // The final true asks for a dry run, which counts the workers but releases none.
    const SessionTagCleanupRequest preview{SessionTagCleanupTarget::parent({"server", "claude", "orch-7d41c2a9b3e5"}), true};
    const auto dryRun = post<SessionTagCleanupResult>(Endpoint::sessionTags(), preview.toBytes());
    EXPECT_EQ(lastRequestTo(kTags).body, preview.toBytes());
    // The counts 1, 2 and 1 add up to the four workers this same parent lists in the workers test.
    EXPECT_EQ(dryRun.confirmText(), "Clean up 1 finished worker? 2 still working and 1 kept will be skipped.");
    // The released list is absent in a dry run, not empty.
    EXPECT_FALSE(dryRun.released);

    const auto run = post<SessionTagCleanupResult>(
        Endpoint::sessionTags(),
        SessionTagCleanupRequest{SessionTagCleanupTarget::parent({"server", "claude", "orch-7d41c2a9b3e5"}), false}.toBytes());
    ASSERT_TRUE(run.released);
    EXPECT_EQ(run.released->size(), 1);
    // Repeating the preview after the real run proves that it changed the server: the finished
    // worker is gone, while the working and kept counts are as before.
    EXPECT_EQ(post<SessionTagCleanupResult>(Endpoint::sessionTags(), preview.toBytes()).confirmText(),
              "No finished workers to clean up \u2014 2 still working and 1 kept.");

    // The tag has only a cli, and that one malformed element fails the whole index.
    server().script("GET", kTags, SimResponse::json(QJsonObject{{"ok", true}, {"tags", QJsonArray{QJsonObject{{"cli", "c"}}}}}));
    try {
        get<SessionTagIndex>(Endpoint::sessionTags());
        ADD_FAILURE() << "a malformed tag index decoded";
    } catch (const APIError& e) {
        EXPECT_EQ(e.kind(), APIError::Case::decoding);
    }
}

} // namespace
