/*
 * Drives GoogleCloudCLIStore against the fixture's demo server and checks the phases, messages,
 * requests and reports that come out. The server is steered in two ways: cloudState() sets the
 * account state that later status answers carry, while scriptGoogle() replaces the next answer of
 * the named kind, after which ordinary answers return. Store operations are coroutines, run to
 * their end with runTask(), or started as an OwnedTask where something has to happen while they
 * are still going. The store begins in the loading phase and learns its real phase from a status
 * answer, so a refresh(false) usually comes before the steps under test.
 */
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/google/GoogleCloudCLIStore.h"

#include "tests/TolvaneKit/stores/google/GoogleDrivePickerFixture.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Phase = GoogleCloudCLIStore::Phase;
using Simple = GoogleCloudCLIStore::Simple;

class GoogleCloudCLI : public GoogleDrivePickerFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first: the store is built from its client, outbox and clock.
        GoogleDrivePickerFixture::SetUp();
        cloud = std::make_unique<GoogleCloudCLIStore>(client(), outbox.get(), &clock);
    }
    void TearDown() override
    {
        // Destroy the store before the base tears down, because it was given raw pointers to the
        // fixture's outbox and clock.
        cloud.reset();
        GoogleDrivePickerFixture::TearDown();
    }
    void cloudState(const char* state)
    {
        // ASSERT_EQ leaves this helper, not the calling test. A refused state change is recorded
        // as a failure, but the test carries on with the old state.
        ASSERT_EQ(signedIn("POST", QStringLiteral("/api/homesim/google/cloud-state"), QJsonObject{{"state", state}}).status, 200);
    }
    std::unique_ptr<GoogleCloudCLIStore> cloud;
};

} // namespace

TEST_F(GoogleCloudCLI, EveryPhaseFromTheServer)
{
    // Before the first status answer the phase is loading, which is distinct from signed out.
    EXPECT_EQ(cloud->phase(), Phase(Simple::loading));
    runTask(cloud->refresh(false));
    EXPECT_EQ(cloud->phase(), Phase(Simple::signedOut));
    EXPECT_TRUE(cloud->statusReadAt().has_value());

    cloudState("not-installed");
    runTask(cloud->refresh(false));
    EXPECT_EQ(cloud->phase(), Phase(Simple::notInstalled));

    cloudState("waiting");
    runTask(cloud->refresh(false));
    // Keep the phase in a named local: get_if returns a pointer into it, and that pointer is read
    // by the checks below.
    const Phase phase = cloud->phase();
    const auto* waiting = std::get_if<GoogleCloudCLIStore::Waiting>(&phase);
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->pending.url, "https://accounts.google.com/o/oauth2/auth?demo=gcloud");
    // The time left is measured from the real UTC time, not from the fixture's clock, so advancing
    // that clock would not change this number.
    EXPECT_EQ(waiting->pending.minutesLeft(QDateTime::currentDateTimeUtc()), 10);

    cloudState("signed-in");
    runTask(cloud->refresh(false));
    EXPECT_EQ(cloud->phase(), Phase(GoogleCloudCLIStore::SignedIn{"owner@example.com", QStringLiteral("tolvane-demo-fleet")}));
    EXPECT_FALSE(cloud->pending());

    // 404: unavailable, with the last status kept; no message, no report.
    scriptGoogle(QStringLiteral("status"), QStringLiteral("404"));
    runTask(cloud->refresh(false));
    EXPECT_EQ(cloud->phase(), Phase(Simple::unavailable));
    EXPECT_TRUE(cloud->status().has_value());
    EXPECT_FALSE(cloud->message());
    // The scripted 404 was used up by the refresh before. This one gets an ordinary answer, which
    // is enough to lift the unavailable state.
    runTask(cloud->refresh(false));
    EXPECT_FALSE(cloud->unavailable());

    // Another failure is the card's message and a report.
    scriptGoogle(QStringLiteral("status"), QStringLiteral("wrong-status"));
    runTask(cloud->refresh(false));
    EXPECT_EQ(cloud->message(), "Could not load Google Cloud: Unexpected response shape from /api/home/google-cloud/status.");
    EXPECT_TRUE(cloud->messageIsError());
    // Asking for one report also shows that the 404 above filed none: otherwise the list would
    // hold two entries, or the first would carry another text.
    const QStringList details = reports(1);
    ASSERT_EQ(details.size(), 1);
    // The report carries the same text as the card, so the two cannot drift apart unnoticed.
    EXPECT_EQ(details.first(), cloud->message().value_or(QString()));
    EXPECT_EQ(reportBodies().first().value("kind").toString(), "google_cloud_error");
}

TEST_F(GoogleCloudCLI, CodeSignInProjectAndSignOut)
{
    runTask(cloud->refresh(false));
    runTask(cloud->startSignIn());
    // finishSignIn needs a sign-in under way, so stop here if the start did not lead to the
    // waiting phase.
    ASSERT_TRUE(std::holds_alternative<GoogleCloudCLIStore::Waiting>(cloud->phase()));
    EXPECT_FALSE(cloud->busy());

    // A blank code sends nothing.
    EXPECT_FALSE(runTask(cloud->finishSignIn(QStringLiteral("  \n "))));
    EXPECT_EQ(cloud->message(), "Paste the code Google shows you.");
    // The blank code is caught before the network. A zero hit count proves this, where the message
    // alone would not.
    EXPECT_EQ(hits(QStringLiteral("/api/home/google-cloud/login/code")), 0);

    EXPECT_TRUE(runTask(cloud->finishSignIn(QStringLiteral(" 4/0AeanS-demo \n"))));
    // The surrounding space and the line break that come with a pasted code are trimmed before
    // sending: " 4/0AeanS-demo \n" goes out as "4/0AeanS-demo".
    EXPECT_EQ(lastBody(QStringLiteral("/api/home/google-cloud/login/code")), (QJsonObject{{"code", "4/0AeanS-demo"}}));
    EXPECT_EQ(cloud->phase(), Phase(GoogleCloudCLIStore::SignedIn{"owner@example.com", QStringLiteral("tolvane-demo-fleet")}));
    EXPECT_FALSE(cloud->message());

    runTask(cloud->saveProject(QStringLiteral("  fleet-prod ")));
    EXPECT_EQ(lastBody(QStringLiteral("/api/home/google-cloud/project")), (QJsonObject{{"project", "fleet-prod"}}));
    // The phase shows the new project with no refresh in between, so saveProject itself brings the
    // status up to date.
    EXPECT_EQ(cloud->phase(), Phase(GoogleCloudCLIStore::SignedIn{"owner@example.com", QStringLiteral("fleet-prod")}));
    scriptGoogle(QStringLiteral("project"), QStringLiteral("refused-bare"));
    // The refusal text follows a prefix naming the action that failed. signOut below builds its
    // message in the same way with its own prefix.
    runTask(cloud->saveProject(QStringLiteral("x")));
    EXPECT_EQ(cloud->message(), "Could not save the project: Network error: The server refused the project.");

    // An account is applied here so that the sign-out below has something to clear. Its name is
    // trimmed on the way in.
    cloud->applyUnifiedCloud(GoogleCloudAccountSummary{QStringLiteral(" owner@example.com "), std::nullopt, true, std::nullopt});
    EXPECT_EQ(cloud->unifiedCloudAccount(), "owner@example.com");
    scriptGoogle(QStringLiteral("logout"), QStringLiteral("refused-bare"));
    runTask(cloud->signOut());
    EXPECT_EQ(cloud->message(), "Could not sign out: Network error: The server refused to sign out.");
    // The refusal was for one request, so the same call now succeeds. Success clears the connected
    // account as well as the phase; otherwise a later comparison would use an account that is
    // gone.
    runTask(cloud->signOut());
    EXPECT_EQ(cloud->phase(), Phase(Simple::signedOut));
    EXPECT_FALSE(cloud->unifiedCloudAccount());
}

TEST_F(GoogleCloudCLI, RefusalsAndStartAgain)
{
    runTask(cloud->refresh(false));
    // A successful answer without a link is still a failure for the user, since there is no page
    // to open.
    scriptGoogle(QStringLiteral("start"), QStringLiteral("ok-no-url"));
    runTask(cloud->startSignIn());
    EXPECT_EQ(cloud->message(), "The server did not return a Google link.");

    scriptGoogle(QStringLiteral("start"), QStringLiteral("409-start-again"));
    runTask(cloud->startSignIn());
    EXPECT_EQ(cloud->message(), "Google Cloud answered 409.");
    // This particular 409 offers a fresh start, which the store remembers beside the message.
    EXPECT_TRUE(cloud->canStartAgain());

    scriptGoogle(QStringLiteral("start"), QStringLiteral("400-bare"));
    runTask(cloud->startSignIn());
    EXPECT_TRUE(cloud->message()->startsWith("Could not start Google Cloud sign-in: ")) << cloud->message()->toStdString();
    EXPECT_TRUE(cloud->canStartAgain()); // left alone by an ordinary failure

    // A plain start succeeds now that the scripted answers are used up, giving the waiting phase
    // that the rejected code below needs.
    runTask(cloud->startSignIn());
    ASSERT_TRUE(std::holds_alternative<GoogleCloudCLIStore::Waiting>(cloud->phase()));
    EXPECT_FALSE(runTask(cloud->finishSignIn(QStringLiteral("bad-code"))));
    EXPECT_EQ(cloud->message(), "Google rejected the code. Start again.");
    EXPECT_TRUE(cloud->canStartAgain());
    // startAgain drops the old message and the offer, then opens a new sign-in, so the store ends
    // up waiting again and not signed out.
    runTask(cloud->startAgain());
    EXPECT_FALSE(cloud->canStartAgain());
    EXPECT_FALSE(cloud->message());
    EXPECT_TRUE(std::holds_alternative<GoogleCloudCLIStore::Waiting>(cloud->phase()));
}

TEST_F(GoogleCloudCLI, OneActionAtATime)
{
    runTask(cloud->refresh(false));
    scriptGoogle(QStringLiteral("start"), QStringLiteral("delay"));
    bool started = false;
    // The lambda takes the raw pointer and a reference to a local, so the test has to wait for the
    // task to finish before it returns.
    GoogleCloudCLIStore* store = cloud.get();
    OwnedTask::start(store, QStringLiteral("start"), [store, &started](CancellationToken t) -> QCoro::Task<void> {
        co_await store->startSignIn(t);
        started = true;
    });
    // No waiting here: the store must be busy as soon as the task has been started, or a quick
    // second tap could slip through.
    ASSERT_TRUE(cloud->busy());
    // While the start is unanswered, other actions return without a request. Both hit counts below
    // stay at zero, so nothing was sent and then ignored.
    EXPECT_FALSE(runTask(cloud->finishSignIn(QStringLiteral("code"))));
    runTask(cloud->signOut());
    EXPECT_EQ(hits(QStringLiteral("/api/home/google-cloud/login/code")), 0);
    EXPECT_EQ(hits(QStringLiteral("/api/home/google-cloud/logout")), 0);
    ASSERT_TRUE(waitUntil([&] { return started; }));
    EXPECT_FALSE(cloud->busy());
}

TEST_F(GoogleCloudCLI, AccountReconciliation)
{
    // The summary names a project of its own, so a test can tell whether a project came from it or
    // from the status.
    const auto summary = [](const char* account) {
        return GoogleCloudAccountSummary{QString::fromLatin1(account), QStringLiteral("summary-project"), true, std::nullopt};
    };
    cloud->applyUnifiedCloud(summary("owner@example.com"));
    EXPECT_EQ(cloud->unifiedCloudAccount(), "owner@example.com");
    EXPECT_FALSE(cloud->message()); // no status yet

    runTask(cloud->refresh(false));
    cloud->applyUnifiedCloud(summary("owner@example.com"));
    // The status says signed out while the summary names an account, so the text asks the user to
    // finish the setup.
    EXPECT_EQ(cloud->message(), "Google account owner@example.com is connected, but Google Cloud CLI credentials are not active "
                                "yet. Tap Connect Google again to finish setting up Google Cloud.");

    cloudState("signed-in");
    runTask(cloud->refresh(false));
    cloud->applyUnifiedCloud(summary("studio@example.com"));
    const QString mismatch = QStringLiteral(
        "Google Cloud CLI is signed in as owner@example.com, which does not match your connected Google account "
        "(studio@example.com). Tap Connect Google again to switch Google Cloud to studio@example.com.");
    EXPECT_EQ(cloud->message(), mismatch);
    // With true the refresh keeps the message on show; with false, as below, it clears it. The
    // mismatch itself still exists, so a cleared message does not mean the accounts agree.
    runTask(cloud->refresh(true));
    EXPECT_EQ(cloud->message(), mismatch);
    runTask(cloud->refresh(false));
    EXPECT_FALSE(cloud->message());
    runTask(outbox->flush());
    EXPECT_TRUE(reportBodies().isEmpty()); // account texts are not reported

    // The same account in other letters agrees: the status's own account is kept.
    cloud->applyUnifiedCloud(summary("  OWNER@example.com "));
    // Accounts are compared trimmed and without regard to case. The project also stays the
    // status's "tolvane-demo-fleet", not "summary-project".
    EXPECT_FALSE(cloud->message());
    EXPECT_EQ(cloud->phase(), Phase(GoogleCloudCLIStore::SignedIn{"owner@example.com", QStringLiteral("tolvane-demo-fleet")}));
    EXPECT_EQ(cloud->signedInSubtitle(QStringLiteral("owner@example.com"), nullptr), "Shared with your connected Google account");
    // A blank account matches nothing. The connected account is quoted in the letters it arrived
    // in, without the spaces around it.
    EXPECT_EQ(cloud->signedInSubtitle(QStringLiteral(" "), nullptr), "Does not match your connected Google account (OWNER@example.com)");

    // An account of blanks counts as no account, so the subtitle no longer compares and speaks of
    // a separate sign-in.
    cloud->applyUnifiedCloud(GoogleCloudAccountSummary{QStringLiteral("   "), std::nullopt, std::nullopt, std::nullopt});
    EXPECT_FALSE(cloud->unifiedCloudAccount());
    EXPECT_EQ(cloud->signedInSubtitle(QStringLiteral("owner@example.com"), nullptr), "Signed in separately with Google Cloud CLI");

    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    // The newer of two dated answers wins, and the first wins a tie: at t0 against t0 the result
    // is true, one second later it is the second answer, false.
    EXPECT_EQ(GoogleCloudCLIStore::effectiveSignedInRule(true, t0, false, t0), true);
    EXPECT_EQ(GoogleCloudCLIStore::effectiveSignedInRule(true, t0, false, t0.addSecs(1)), false);
    // An undated answer loses to a dated one, even when the dated one holds no value. In the next
    // line the dated false beats the undated true.
    EXPECT_EQ(GoogleCloudCLIStore::effectiveSignedInRule(true, std::nullopt, std::nullopt, t0), std::nullopt);
    EXPECT_EQ(GoogleCloudCLIStore::effectiveSignedInRule(false, t0, true, std::nullopt), false);
}

TEST_F(GoogleCloudCLI, AnEchoedCodeReachesNoLogLineReportOrText)
{
    runTask(cloud->refresh(false));
    runTask(cloud->startSignIn());
    const QString code = QStringLiteral("4/0AeanS-very-secret");
    // Capture from before the request, so that the lines written while the failure is handled are
    // included.
    Log::Capture capture;
    scriptGoogle(QStringLiteral("code"), QStringLiteral("500-echo"));
    EXPECT_FALSE(runTask(cloud->finishSignIn(code)));
    ASSERT_TRUE(cloud->message().has_value());
    EXPECT_FALSE(cloud->message()->contains(code));
    // Checking for the marker as well shows that the echo did reach the text and was replaced.
    // Without it, an answer lacking the code would pass unnoticed.
    EXPECT_TRUE(cloud->message()->contains("[REDACTED]")) << cloud->message()->toStdString();
    EXPECT_FALSE(capture.lines().join('\n').contains(code));
    // A failure line must exist, or the check above would hold for an empty log.
    EXPECT_TRUE(capture.contains("DROVANIX google cloud failed: "));
    const QStringList details = reports(1);
    ASSERT_EQ(details.size(), 1);
    EXPECT_FALSE(details.first().contains(code));
}
