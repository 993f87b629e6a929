// The hand-off coordinator against the stand-in server's demo hand-off jobs
// (pending through both stages for a few status reads) and scripted answers:
// a hand-off is never posted twice, not across a SIGKILLed process either.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffTargets.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffCoordinator.h"

#include "TolvaneKit/networking/sessionlifecycle/LifecycleTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;
using Error = SessionHandoffCoordinatorError;

namespace {

// Runs hand-offs from one fixed source and checks what is posted, what is read as status and what
// is left on disk. A hand-off saves its request id and target before posting, then polls the
// status until the job finishes, is refused or is paused. As long as the entry stays saved, a
// later attempt for the same target reads that job's status instead of posting. Waits run on a
// manual clock that drive() moves, and a new coordinator on the same folder plays the part of a
// restarted application.
const QString kPost = QStringLiteral("/api/home/handoff");
const QString kStatus = QStringLiteral("/api/home/handoff/status");
// Ends the paused errors' texts; the part before it says why the checking stopped.
const QString kPausedTail = QStringLiteral(" Your handoff request is saved. Choose Hand off to the same CLI again to check "
                                           "its status; this will not resend or create another session.");

const SessionHandoffSource kSource{MachineID("workstation"), CLIKind("codex"), "w-2291", "Speed up the image resizer"};
const CLIKind kClaude("claude");

// An answer for a job still under way. Without a stage the key is left out altogether, not sent
// empty.
QJsonObject pending(const QString& requestId, const char* stage = nullptr)
{
    QJsonObject o{{"ok", true}, {"pending", true}, {"requestId", requestId}, {"machine", "workstation"}};
    if (stage) o.insert("stage", stage);
    return o;
}

// Matches kSource when called with "claude" and the default machine; another argument gives an
// answer that must be refused.
QJsonObject finished(const char* targetCli, const char* machine = "workstation")
{
    return QJsonObject{{"ok", true},
                       {"machine", machine},
                       {"source", QJsonObject{{"cli", "codex"}, {"id", "w-2291"}}},
                       {"target", QJsonObject{{"cli", targetCli}, {"id", "t-1"}, {"name", "New"}}}};
}

class SessionHandoffCoordinatorTest : public test::LifecycleTest {
protected:
    // Each coordinator borrows the fixture's clock and works on the same folder, so a second one
    // finds what the first one saved.
    std::unique_ptr<SessionHandoffCoordinator> coordinator()
    {
        SessionHandoffCoordinator::Options options;
        options.clock = &clock;
        options.directory = folder.path();
        return std::make_unique<SessionHandoffCoordinator>(client(), options);
    }

    /// Runs `task` while a ticker moves the clock one second whenever the
    /// run waits.
    template <class T> T drive(QCoro::Task<T> task)
    {
        // With an interval of 0 the ticker fires on every turn of the event loop, but time moves
        // only while something sleeps on the clock. Waits for the server therefore use up no
        // simulated seconds.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [this] {
            if (clock.pendingSleepers() > 0) clock.advance(1000);
        });
        ticker.start(0);
        // The 60 seconds are real time, a limit for a run that never ends.
        return test::runTask(std::move(task), std::chrono::seconds(60));
    }

    // Returns the expected error for further checks. A success or an error of another type is
    // recorded as a failure, and the throw at the end then leaves the test, as there is no E to
    // return.
    template <class E, class T> E driveFailure(QCoro::Task<T> task)
    {
        try {
            drive(std::move(task));
            ADD_FAILURE() << "the hand-off succeeded";
        } catch (const E& e) {
            return e;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "another error: " << e.what();
        }
        throw std::runtime_error("no failure of the expected type");
    }

    // Builds a new store object each time, so the answer comes from the file and not from what a
    // coordinator holds in memory.
    std::optional<SessionHandoffOperation> stored() const
    {
        return SessionHandoffOperationStore(baseUrl(), folder.path()).operation(kSource.id());
    }
    // Puts an entry on disk as an earlier run would have left it.
    void store(const QString& requestID, const CLIKind& target) const
    {
        SessionHandoffOperationStore(baseUrl(), folder.path()).save(SessionHandoffOperation{requestID, target}, kSource.id());
    }

    ManualClock clock;
    QTemporaryDir folder;
};

TEST_F(SessionHandoffCoordinatorTest, DemoHandoffRunsThroughBothStagesWithOnePost)
{
    auto c = coordinator();
    QStringList progress;
    // Notes a text only while the source is running and only when it differs from the last one, so
    // repeated signals within a stage leave one entry.
    QObject::connect(c.get(), &SessionHandoffCoordinator::changed, c.get(), [&] {
        if (c->isRunning(kSource) && (progress.isEmpty() || progress.last() != c->progressText(kSource)))
            progress.append(c->progressText(kSource));
    });

    // Covers the whole course: one post, four status reads through two stages, then the entry
    // removed.
    const SessionHandoffResponse answer = drive(c->handoff(kSource, kClaude));
    EXPECT_EQ(answer.target->cli, kClaude);
    EXPECT_EQ(answer.machine, MachineID("workstation"));
    EXPECT_EQ(progress, (QStringList{"Asking source\u2026", "Starting target\u2026"}));
    EXPECT_EQ(hits(kPost), 1);
    EXPECT_EQ(hits(kStatus), 4);
    EXPECT_FALSE(c->isRunning(kSource));
    EXPECT_TRUE(c->stages().isEmpty());
    EXPECT_EQ(stored(), std::nullopt) << "a finished hand-off leaves nothing on disk";

    const QJsonObject body = lastBody(kPost);
    // The post asks for a background job and carries the id, a UUID in lower case, under which the
    // status is read later.
    EXPECT_EQ(body.value("async"), QJsonValue(true));
    EXPECT_TRUE(SessionHandoffValidation::isUUID(body.value("requestId").toString()));
    EXPECT_EQ(body.value("requestId").toString(), body.value("requestId").toString().toLower());
    EXPECT_EQ(SessionHandoffProgress::message(kClaude, kSource.machine),
              "Starting " + kClaude.displayName() + " on " + kSource.machine.displayName() +
                  " with the recent conversation\u2026 this can take up to a minute. No second session is started.");
}

TEST_F(SessionHandoffCoordinatorTest, ASecondHandoffOfARunningSourceIsRefused)
{
    auto c = coordinator();
    // The task starts running at the call, so the source is marked as running before the event
    // loop turns.
    auto first = c->handoff(kSource, kClaude);
    ASSERT_TRUE(c->isRunning(kSource));
    // Uses no ticker: the refusal must come without any wait on the clock. Another target makes no
    // difference, since the source is what is locked.
    const Error e = failureOf<Error>(c->handoff(kSource, CLIKind("gemini")));
    EXPECT_EQ(e.kind(), Error::Case::alreadyInFlight);
    EXPECT_EQ(e.errorDescription(), "A handoff from this session is already running.");
    // The refused call must not clear the mark that belongs to the first one.
    EXPECT_TRUE(c->isRunning(kSource));
    drive(std::move(first));
    EXPECT_EQ(hits(kPost), 1);
}

TEST_F(SessionHandoffCoordinatorTest, AStoredRequestForAnotherTargetSendsNothing)
{
    const QString id = QStringLiteral("0f8b6a52-3c1d-4e2f-9a7b-1c2d3e4f5a6b");
    // Saved before the coordinator is made, as if an earlier run had asked for the other target.
    store(id, CLIKind("gemini"));
    auto c = coordinator();
    const Error e = driveFailure<Error>(c->handoff(kSource, kClaude));
    EXPECT_EQ(e.kind(), Error::Case::pendingTarget);
    EXPECT_EQ(e.errorDescription(), "A handoff to " + CLIKind("gemini").displayName() +
                                        " already exists. Choose that target again to check it; no second handoff was started.");
    EXPECT_EQ(hits(kPost) + hits(kStatus), 0);
    // The entry is unchanged, so choosing the first target again can still find its job.
    EXPECT_EQ(stored(), (SessionHandoffOperation{id, CLIKind("gemini")}));
    EXPECT_FALSE(c->isRunning(kSource));
}

TEST_F(SessionHandoffCoordinatorTest, ThreeHundredPendingReadsPauseWithoutAThreeHundredAndFirst)
{
    // Returns the id the client sent, from the body for a post and from the query for a status
    // read, so the job looks the same throughout.
    const auto stillPending = [](const SimRequest& r) {
        return SimResponse::json(pending(r.json().toObject().value("requestId").toString()), 202);
    };
    server().route("POST", kPost, stillPending);
    server().route("GET", kStatus, [](const SimRequest& r) {
        return SimResponse::json(pending(r.queryValue("requestId"), "preparing_source"), 202);
    });
    auto c = coordinator();
    const Error e = driveFailure<Error>(c->handoff(kSource, kClaude));
    // The last stage reported, preparing_source, decides the first sentence of the message.
    EXPECT_EQ(e.errorDescription(), "The source is still preparing its handoff." + kPausedTail);
    // The limit counts status reads; the post does not use one up.
    EXPECT_EQ(hits(kStatus), 300);
    // After the last read the run stops at once and does not start another wait.
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_TRUE(stored()) << "the request stays saved";
}

TEST_F(SessionHandoffCoordinatorTest, CancellingTheWaitPausesAndKeepsTheRequest)
{
    auto c = coordinator();
    CancellationToken token;
    auto running = c->handoff(kSource, kClaude, token);
    // A sleeper on the clock means the post has been answered and the run is between status reads,
    // so the cancellation hits a wait and not a request.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
    token.cancel();
    // The clock stands still here, so the cancellation itself has to end the sleep.
    const Error e = failureOf<Error>(std::move(running));
    EXPECT_EQ(e.errorDescription(), "Checking was paused." + kPausedTail);
    EXPECT_TRUE(stored());
    EXPECT_FALSE(c->isRunning(kSource));

    // Cancelled before the run begins: the plain cancellation, nothing touched.
    CancellationToken early;
    early.cancel();
    const auto before = stored();
    // A token cancelled beforehand gives CancelledError and not the paused error, as no check of a
    // job had begun.
    EXPECT_THROW(test::runTask(c->handoff(kSource, kClaude, early)), CancelledError);
    EXPECT_EQ(stored(), before);

    // The next attempt checks the same job and finishes it without posting.
    drive(c->handoff(kSource, kClaude));
    // The single post is the one from the cancelled run.
    EXPECT_EQ(hits(kPost), 1);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(SessionHandoffCoordinatorTest, AMismatchedFinishedAnswerKeepsTheEntryForTheNextCheck)
{
    // Each answer is finished but wrong in one respect: target CLI, machine or source id.
    const struct {
        const char* name;
        QJsonObject answer;
    } cases[] = {
        {"other target", finished("gemini")},
        {"other machine", finished("claude", "server")},
        {"other source", [] {
             QJsonObject o = finished("claude");
             o.insert("source", QJsonObject{{"cli", "codex"}, {"id", "w-9999"}});
             return o;
         }()},
    };
    auto c = coordinator();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        server().script("POST", kPost, SimResponse::json(k.answer));
        server().script("GET", kStatus, SimResponse::json(k.answer));
        const Error e = driveFailure<Error>(c->handoff(kSource, kClaude));
        // A mismatch is treated as a pause, not as a refusal, because the job may exist;
        // forgetting its id could lead to a second one.
        EXPECT_EQ(e.errorDescription(), "Unexpected response shape from /api/home/handoff." + kPausedTail);
        EXPECT_TRUE(stored());
    }
    // The first pass posts and keeps its entry, so the other two read the status: one post and two
    // reads.
    EXPECT_EQ(hits(kPost), 1) << "later attempts read the stored request's status";
    EXPECT_EQ(hits(kStatus), 2);
}

TEST_F(SessionHandoffCoordinatorTest, TheServersOwnRequestIdIsAdoptedForEveryLaterRead)
{
    // In upper case, while the final answer below returns it in lower case, so the two have to be
    // compared without regard to case.
    const QString theirs = QStringLiteral("8A7B6C5D-4E3F-4A1B-9C8D-7E6F5A4B3C2D");
    server().script("POST", kPost, SimResponse::json(pending(theirs), 202));
    server().route("GET", kStatus, [theirs](const SimRequest& r) {
        // Runs in the handler, so it checks every status read as it comes in.
        EXPECT_EQ(r.queryValue("requestId"), theirs);
        QJsonObject o = finished("claude");
        o.insert("requestId", theirs.toLower());
        return SimResponse::json(o);
    });
    auto c = coordinator();
    auto running = c->handoff(kSource, kClaude);
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
    // The server's id has replaced the client's own on disk before the first status read, so a
    // crash during this wait would still leave the right id.
    EXPECT_EQ(stored(), (SessionHandoffOperation{theirs, kClaude}));
    drive(std::move(running));
    EXPECT_EQ(hits(kStatus), 1);
}

// Goes through the refusals in turn with one coordinator, each attempt starting from the entry the
// one before it left.
TEST_F(SessionHandoffCoordinatorTest, RefusalsDecideWhetherTheRequestStaysSaved)
{
    const QString named = QStringLiteral("8a7b6c5d-4e3f-4a1b-9c8d-7e6f5a4b3c2d");
    auto c = coordinator();

    // A refusal of a fresh post that names its job: that job is saved.
    server().script("POST", kPost,
                    SimResponse::json(QJsonObject{{"ok", false}, {"error", "Source busy"}, {"requestId", named}}));
    EXPECT_EQ(driveFailure<SessionHandoffFailure>(c->handoff(kSource, kClaude)).errorDescription(), "Source busy");
    // The saved id is the one the server named, not the one the client posted.
    EXPECT_EQ(stored(), (SessionHandoffOperation{named, kClaude}));

    // Partial, or "pending" absent: still saved.
    server().script("GET", kStatus,
                    SimResponse::json(QJsonObject{{"ok", false}, {"retrySafe", true}, {"stage", "failed"}, {"requestId", named}}));
    // "retrySafe" alone is not enough: without an explicit "pending" false the job may still be
    // running, so the entry stays.
    EXPECT_THROW(drive(c->handoff(kSource, kClaude)), SessionHandoffFailure);
    EXPECT_TRUE(stored());

    // A recovery target for another CLI: paused.
    QJsonObject wrong = finished("gemini");
    // Turns the finished answer into a partial failure that still names a target, here the wrong
    // one.
    wrong.insert("ok", false);
    wrong.insert("partial", true);
    server().script("GET", kStatus, SimResponse::json(wrong));
    EXPECT_EQ(driveFailure<Error>(c->handoff(kSource, kClaude)).errorDescription(),
              "The returned recovery target did not match this handoff." + kPausedTail);
    EXPECT_TRUE(stored());

    // Over and safe to ask again: forgotten, and the next attempt posts anew.
    server().script("GET", kStatus,
                    SimResponse::json(QJsonObject{{"ok", false}, {"pending", false}, {"retrySafe", true},
                                                  {"stage", "failed"}, {"error", "Source ended"}}));
    // With "pending" false and "retrySafe" true together, the entry is dropped. The server's own
    // text is what the caller gets.
    EXPECT_EQ(driveFailure<SessionHandoffFailure>(c->handoff(kSource, kClaude)).errorDescription(), "Source ended");
    EXPECT_EQ(stored(), std::nullopt);
    drive(c->handoff(kSource, kClaude));
    // The very first post and this new one; the attempts between them only read the status.
    EXPECT_EQ(hits(kPost), 2);
    EXPECT_NE(lastBody(kPost).value("requestId").toString(), named);
}

TEST_F(SessionHandoffCoordinatorTest, AnHTTPFailurePausesAndTheNextAttemptReadsStatus)
{
    // After a 500 the client cannot tell whether the job was started, so it keeps the id and
    // reports a pause.
    server().script("POST", kPost, SimResponse::error(500, "Handoff worker crashed"));
    auto c = coordinator();
    const Error e = driveFailure<Error>(c->handoff(kSource, kClaude));
    EXPECT_EQ(e.kind(), Error::Case::paused);
    EXPECT_TRUE(e.errorDescription().endsWith(kPausedTail));
    const std::optional<SessionHandoffOperation> kept = stored();
    ASSERT_TRUE(kept);
    // The server never took that post: its status read is refused as safe to retry.
    EXPECT_THROW(drive(c->handoff(kSource, kClaude)), SessionHandoffFailure);
    // The status read asks for the id that was saved before the failed post.
    EXPECT_EQ(server().requestsTo(kStatus).last().queryValue("requestId"), kept->requestID);
    drive(c->handoff(kSource, kClaude));
    // The failed post and a new one, made only after the refusal had cleared the entry.
    EXPECT_EQ(hits(kPost), 2);
}

TEST_F(SessionHandoffCoordinatorTest, AFinishedHandoffIsReturnedEvenWhenItsEntryCannotBeRemoved)
{
    auto c = coordinator();
    auto running = c->handoff(kSource, kClaude);
    // By now the request is saved and the job pending, so the file to be replaced exists.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
    // The store file becomes unreadable while the job is pending.
    const QString file = c->operations().file();
    ASSERT_TRUE(QFile::remove(file));
    // A directory in the file's place can be neither read nor written as a file, so removing the
    // entry must fail.
    ASSERT_TRUE(QDir().mkpath(file));
    Log::Capture log;
    // The session already exists on the server, so the failed clean-up is logged and the answer is
    // still returned.
    const SessionHandoffResponse answer = drive(std::move(running));
    EXPECT_EQ(answer.target->cli, kClaude);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith("TOLVANE handoff completion persistence failed: "));
}

TEST_F(SessionHandoffCoordinatorTest, AnUnreadableStoreSendsNothing)
{
    const SessionHandoffOperationStore s(baseUrl(), folder.path());
    QDir().mkpath(folder.path());
    QFile f(s.file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Valid JSON, but not in the store's form. Taking it for an empty store could lose a saved id
    // and lead to a second post, so the hand-off stops before sending.
    f.write("{\"x\": 1}");
    f.close();
    auto c = coordinator();
    const Error e = driveFailure<Error>(c->handoff(kSource, kClaude));
    EXPECT_EQ(e.kind(), Error::Case::storage);
    EXPECT_TRUE(e.errorDescription().startsWith("Could not safely retain the handoff request: "));
    EXPECT_TRUE(e.errorDescription().endsWith(". No new handoff was sent."));
    EXPECT_EQ(hits(kPost) + hits(kStatus), 0);
}

// ---- A process killed mid-hand-off ------------------------------------------------

class HandoffCrashTest : public SessionHandoffCoordinatorTest {
protected:
    // Ends a probe that is still running when a test stops early, before the base fixture is taken
    // down.
    void TearDown() override
    {
        if (probe.state() != QProcess::NotRunning) {
            probe.kill();
            probe.waitForFinished(3000);
        }
        SessionHandoffCoordinatorTest::TearDown();
    }

    // Starts a separate process with the same server address, folder, source and target, so
    // stored() and hits() see what it did. The mode selects the point the test waits for before
    // killing it.
    void startProbe(const char* mode)
    {
        // Connected before the start so that no early output is missed; it is collected as the
        // waiting tests turn the event loop.
        QObject::connect(&probe, &QProcess::readyReadStandardOutput, &probe, [this] { output += probe.readAllStandardOutput(); });
        // The probe's settings (its telemetry device id) stay out of the real home.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", probeHome.filePath("config"));
        env.insert("XDG_DATA_HOME", probeHome.filePath("data"));
        env.insert("XDG_CACHE_HOME", probeHome.filePath("cache"));
        env.insert("XDG_STATE_HOME", probeHome.filePath("state"));
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(TOLVANE_HANDOFF_PROBE),
                    {"--base", baseUrl().toString(), "--cookie", "c00kie", "--dir", folder.path(), "--mode", mode,
                     "--machine", kSource.machine.rawValue, "--cli", kSource.cli.rawValue, "--id", kSource.sessionID,
                     "--target", kClaude.rawValue});
        ASSERT_TRUE(probe.waitForStarted(5000));
    }

    void killProbe()
    {
        probe.kill(); // SIGKILL: no clean-up of any kind
        ASSERT_TRUE(probe.waitForFinished(3000));
        // Shows that the signal ended the process and that it had not already finished by itself.
        EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);
    }

    // Declared before probe, so the folder is removed only after the process object is gone.
    QTemporaryDir probeHome;
    QProcess probe;
    QByteArray output;
};

TEST_F(HandoffCrashTest, KilledAfterTheServerTookThePostTheNextHandoffOnlyReadsStatus)
{
    startProbe("post");
    // Seeing the post on the server is the signal to kill: the job exists there, but the probe has
    // not lived to see it finish.
    ASSERT_TRUE(test::waitUntil([&] { return hits(kPost) == 1; }, std::chrono::seconds(8))) << output.toStdString();
    killProbe();
    const std::optional<SessionHandoffOperation> kept = stored();
    ASSERT_TRUE(kept) << "the id was on disk before the post";
    EXPECT_EQ(lastBody(kPost).value("requestId").toString(), kept->requestID);

    // A new coordinator in this process finds the probe's entry in the shared folder and follows
    // that job to its end.
    auto c = coordinator();
    const SessionHandoffResponse answer = drive(c->handoff(kSource, kClaude));
    EXPECT_EQ(answer.target->cli, kClaude);
    EXPECT_EQ(hits(kPost), 1) << "one POST in all";
    EXPECT_EQ(server().requestsTo(kStatus).last().queryValue("requestId"), kept->requestID);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(HandoffCrashTest, KilledAfterStoringTheIdBeforeThePostTheNextIsRefusedRetrySafeAndTheOneAfterPosts)
{
    startProbe("store");
    // The probe prints this word once the id is saved, so the kill falls between saving and
    // posting.
    ASSERT_TRUE(test::waitUntil([&] { return output.contains("stored "); }, std::chrono::seconds(8)));
    killProbe();
    const std::optional<SessionHandoffOperation> kept = stored();
    ASSERT_TRUE(kept);

    auto c = coordinator();
    // The server has never seen this id and refuses it as safe to retry. This attempt then clears
    // the entry but does not post by itself.
    const SessionHandoffFailure refused = driveFailure<SessionHandoffFailure>(c->handoff(kSource, kClaude));
    EXPECT_EQ(refused.response().retrySafe, true);
    EXPECT_EQ(hits(kPost), 0);
    EXPECT_EQ(stored(), std::nullopt);

    drive(c->handoff(kSource, kClaude));
    EXPECT_EQ(hits(kPost), 1);
    // The new attempt posts under a new id and does not use the abandoned one again.
    EXPECT_NE(lastBody(kPost).value("requestId").toString(), kept->requestID);
}

} // namespace
