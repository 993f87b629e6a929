// The desktop's session flows against the stand-in server: resume on another
// machine (in place, moved, the home server's OpenCode conversation, this
// computer through tmux, refusals), the hand-off presenter and its window
// presentation, the hand-off menu and the OpenCode management sheet.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffCoordinator.h"
#include "TolvaneMac/sessionactions/MacOpenCodeManagementSheet.h"
#include "TolvaneMac/sessionactions/MacResumeOnSheet.h"
#include "TolvaneMac/sessionactions/MacSessionHandoffMenu.h"
#include "TolvaneMac/sessionactions/MacSessionHandoffPresentation.h"
#include "TolvaneMac/sessionactions/MacSessionHandoffPresenter.h"
#include "tests/support/FakePlatform.h"
#include "tests/TolvaneMac/sessionactions/ActionFlowsTestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// These paths serve to script answers, count hits and read bodies, so they must match the paths
// the client really requests.
const QString kTrigger = QStringLiteral("/api/home/trigger");
const QString kTransfer = QStringLiteral("/api/home/sessions/transfer-resume");
const QString kHandoff = QStringLiteral("/api/home/handoff");

// Builds the identity of a saved session from plain literals. The id comes before the title and
// both are text, so swapping them would still compile.
SessionAccessTarget target(const char* machine, const char* cli, const char* id, const char* title)
{
    return SessionAccessTarget{MachineID(machine), CLIKind(cli), id, title};
}

// Runs the resume sheet with its local side replaced by functions over the members below. Those
// functions read the members when they are called, so a test can change localName, started or
// localError between attempts. What the sheet emits is collected in opened and closes, across
// every sheet of a test.
class ResumeOnSheetTest : public test::ActionFlowsTest {
protected:
    // Makes a sheet and shows it. With no value for here, no machine counts as this computer, and
    // every button takes a path through the server. The functions and connections point back at
    // the fixture, so the returned sheet must not outlive the test.
    std::unique_ptr<MacResumeOnSheet> sheet(const SessionAccessTarget& t, std::optional<MachineID> here = std::nullopt)
    {
        MacResumeOnSheet::Parts parts;
        parts.makeClient = [this] { return client(); };
        parts.thisComputer = [here] { return here; };
        // The arguments are taken by value, so the coroutine's frame owns them. Each call is noted
        // as "cli-id", and localName is the answer, nullopt meaning that nothing was resumed.
        parts.resumeLocal = [this](QString cli, QString id) -> QCoro::Task<std::optional<QString>> {
            localResumes.append(cli + "-" + id);
            co_return localName;
        };
        // Finds a session only under the exact name asked for. Otherwise the sheet learns that
        // nothing attached, even if resumeLocal gave a name.
        parts.justStarted = [this](const QString& name) -> std::optional<LocalSession> {
            if (!started || started->name != name) return std::nullopt;
            return started;
        };
        parts.lastError = [this] { return localError; };
        auto s = std::make_unique<MacResumeOnSheet>(MacResumeOnRequest{t}, parts);
        QObject::connect(s.get(), &MacResumeOnSheet::opened, [this](const SelectedTerminal& tab) { opened.append(tab); });
        QObject::connect(s.get(), &MacResumeOnSheet::closeRequested, [this] { ++closes; });
        // A child widget reports isVisible() as false while its window is hidden, so checks on the
        // status label need the sheet shown.
        s->show();
        return s;
    }
    // Clicks one machine, checks the locked state while the attempt runs, and waits for its end.
    // Whether it succeeded is left to the caller, because attemptFinished also comes after a
    // refusal.
    void attempt(MacResumeOnSheet& s, const char* machine)
    {
        bool done = false;
        // The connection ends with this call: a later attempt on the same sheet
        // must not write to this frame's flag.
        QObject scope;
        QObject::connect(&s, &MacResumeOnSheet::attemptFinished, &scope, [&] { done = true; });
        // The click is delivered before mouseClick returns, and the event loop has not run since.
        // The checks that follow therefore see the sheet before any answer can arrive.
        QTest::mouseClick(s.machineButton(MachineID(machine)), Qt::LeftButton);
        EXPECT_EQ(s.checking(), MachineID(machine));
        // All machines are locked during an attempt, not just the clicked one, so two resumes of
        // one session cannot overlap. Cancel is locked as well.
        for (const MachineID& id : MachineRegistrySnapshot::orderedIDs()) EXPECT_FALSE(s.machineButton(id)->isEnabled());
        EXPECT_FALSE(s.cancelButton()->isEnabled());
        // The failure of an earlier attempt has to be cleared as soon as the next one starts.
        EXPECT_FALSE(s.failed());
        // A failing ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
        EXPECT_FALSE(s.checking());
    }

    // Tabs from every sheet in the test, in the order they were opened, so last() belongs to the
    // latest attempt.
    QList<SelectedTerminal> opened;
    int closes = 0;
    QStringList localResumes;
    std::optional<QString> localName;
    // The session justStarted can find. Its name must equal localName for a local resume to count
    // as attached.
    std::optional<LocalSession> started;
    // When set, this text takes the place of the general "did not attach" message.
    std::optional<QString> localError;
};

TEST_F(ResumeOnSheetTest, TextsAndButtons)
{
    const SessionAccessTarget saved = target("workstation", "codex", "w-2291", "Speed up the image resizer");
    auto s = sheet(saved);
    EXPECT_EQ(MacResumeOnSheet::savedOnText(saved), QStringLiteral("Saved on Workstation \u00B7 ") + CLIKind("codex").displayName());
    // The wording depends on whether the chosen machine is the one the session is saved on: the
    // same machine is only checked, another one is announced as a move.
    EXPECT_EQ(MacResumeOnSheet::progressText(saved, MachineID("workstation")), QStringLiteral("Checking Workstation\u2026"));
    EXPECT_EQ(MacResumeOnSheet::progressText(saved, MachineID("studio-mac")),
              QStringLiteral("Moving the saved conversation to Studio Mac mini and resuming it there\u2026"));
    // A machine the registry does not know shows its raw id.
    EXPECT_EQ(MacResumeOnSheet::savedOnText(target("gone-box", "codex", "x", "x")).left(18), QStringLiteral("Saved on gone-box "));
    for (const char* id : {"server", "workstation", "studio-mac", "win-lab"}) EXPECT_NE(s->machineButton(MachineID(id)), nullptr) << id;
    // There is no status before the first attempt, and the label stays hidden instead of showing
    // an empty line.
    EXPECT_FALSE(s->statusLabel()->isVisible());
    test::actionFlowsSnapshot(s.get(), QStringLiteral("resume-on"));
}

TEST_F(ResumeOnSheetTest, EachPathAsTheServerSeesIt)
{
    // In place: a resume trigger on the session's own machine, then a remote tab there.
    const SessionAccessTarget saved = target("workstation", "codex", "w-2291", "Speed up the image resizer");
    auto s = sheet(saved);
    attempt(*s, "workstation");
    EXPECT_EQ(lastBody(kTrigger).value("action").toString(), QStringLiteral("resume"));
    EXPECT_EQ(lastBody(kTrigger).value("machine").toString(), QStringLiteral("workstation"));
    // The session is already where it should run, so no transfer is requested.
    EXPECT_EQ(hits(kTransfer), 0);
    ASSERT_EQ(opened.size(), 1);
    // The tab keeps the id and title of the saved session; a resume in place gives it no new
    // identity.
    EXPECT_EQ(opened.last(), SelectedTerminal::remote(RemoteTarget{MachineID("workstation"), CLIKind("codex"), "w-2291", saved.title}));
    // Success asks to be closed once. The sheet does not close itself, it only emits the request.
    EXPECT_EQ(closes, 1);

    // Another machine: the server moves it there.
    auto moved = sheet(target("server", "claude", "s-api-rate", "Add rate limits to the public API"));
    // The session is saved on the server and studio-mac is clicked. The body names both ends, and
    // the tab's id, built as machine/cli/id, has the new machine with the old session id.
    attempt(*moved, "studio-mac");
    EXPECT_EQ(lastBody(kTransfer), test::jsonObject(R"({"from":{"machine":"server"},"to":{"machine":"studio-mac"},"cli":"claude","id":"s-api-rate"})"));
    EXPECT_EQ(opened.last().id(), QStringLiteral("studio-mac/claude/s-api-rate"));

    // OpenCode on the home server opens a conversation tab.
    auto openCode = sheet(target("workstation", "opencode", "oc-118", "OpenCode importer"));
    attempt(*openCode, "server");
    // Stops here on another kind of tab, because std::get would throw on the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<ConversationTab>(opened.last().payload()));
    EXPECT_EQ(std::get<ConversationTab>(opened.last().payload()).target.machine, MachineID::server());
    // Any other CLI on the home server is a remote terminal of "server".
    auto onServer = sheet(target("workstation", "codex", "s-flaky-tests", "Hunt the flaky UI tests"));
    // Same destination, other CLI. The tab id starts with "server/" and names a terminal, so a
    // conversation tab takes both the home server and OpenCode.
    attempt(*onServer, "server");
    EXPECT_EQ(opened.last().id(), QStringLiteral("server/codex/s-flaky-tests"));
}

TEST_F(ResumeOnSheetTest, RefusalIsRedWithALogLineAndAnotherMachineStartsOver)
{
    auto s = sheet(target("workstation", "codex", "w-2291", "Speed up the image resizer"));
    Log::Capture log;
    // The demo refuses this move. No transfer has been requested when it fails, as the hit count
    // below shows, so the refusal comes before the session is touched.
    attempt(*s, "studio-mac");
    EXPECT_TRUE(s->failed());
    ASSERT_TRUE(s->status());
    EXPECT_TRUE(s->statusLabel()->isVisible());
    // The log line names the clicked machine and ends with the same text the sheet shows, so a
    // user's report can be matched to the log.
    EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX resume-on studio-mac failed: ") + *s->status()));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(hits(kTransfer), 0);
    test::actionFlowsSnapshot(s.get(), QStringLiteral("resume-on-refused"));
    // After a refusal every machine can be chosen again, which the second attempt on this sheet
    // depends on.
    for (const MachineID& id : MachineRegistrySnapshot::orderedIDs()) EXPECT_TRUE(s->machineButton(id)->isEnabled());

    // A refused trigger is shown too.
    server().script("POST", kTrigger, homesim::SimResponse::json(test::jsonObject(R"({"ok":false,"error":"The CLI is updating."})")));
    // The sheet still shows the first failure at this point; attempt() checks that the click
    // clears it before the new refusal arrives.
    attempt(*s, "workstation");
    EXPECT_TRUE(s->failed());
    EXPECT_TRUE(s->status()->contains(QStringLiteral("The CLI is updating.")));
}

TEST_F(ResumeOnSheetTest, ThisComputerResumesThroughTmux)
{
    const SessionAccessTarget saved = target("server", "claude", "s-api-rate", "Add rate limits to the public API");
    localName = QStringLiteral("claude-s-api-rate");
    // Named after localName, since justStarted compares the two.
    started = LocalSession{*localName, "claude", "s-api-rate", QDateTime::currentDateTimeUtc(), false, std::nullopt};
    // The sheet is told that it runs on workstation, so clicking that machine takes the tmux path
    // instead of a remote terminal.
    auto s = sheet(saved, MachineID("workstation"));
    attempt(*s, "workstation");
    EXPECT_EQ(localResumes, QStringList{"claude-s-api-rate"});
    ASSERT_EQ(opened.size(), 1);
    // The tab is a local one built from the session justStarted returned, not a remote tab for
    // workstation.
    EXPECT_EQ(opened.last(), SelectedTerminal::local(*started));

    // The server moved it, but nothing attached here.
    started.reset();
    auto failed = sheet(saved, MachineID("workstation"));
    attempt(*failed, "workstation");
    EXPECT_EQ(failed->status(), QStringLiteral("fleet API 200: The exact saved session did not attach on this Mac."));
    // With an error from the local side at hand, its text replaces the general sentence. The
    // prefix "fleet API 200: " stays, since both cases end as the same kind of error.
    localError = QStringLiteral("tmux: no server running");
    auto failedWithError = sheet(saved, MachineID("workstation"));
    attempt(*failedWithError, "workstation");
    EXPECT_EQ(failedWithError->status(), QStringLiteral("fleet API 200: tmux: no server running"));
    // Still only the tab of the first sheet: neither failed attempt opened one.
    EXPECT_EQ(opened.size(), 1);
}

// ---- Hand-off ---------------------------------------------------------------

const SessionHandoffSource kSource{MachineID("workstation"), CLIKind("codex"), "w-2291", "Speed up the image resizer"};

// Drives the presenter in two ways. run() goes through a real coordinator and the server, while
// runWith() hands the presenter a ready answer and so tests the presenter alone. The coordinator
// sleeps on a manual clock that the ticker moves on, so polling takes next to no real time.
class HandoffPresenterTest : public test::ActionFlowsTest {
protected:
    void SetUp() override
    {
        test::ActionFlowsTest::SetUp();
        SessionHandoffCoordinator::Options options;
        options.clock = &clock;
        // A folder per test keeps whatever the coordinator stores from reaching the next test or
        // the user's own data.
        options.directory = folder.path();
        // Needs client(), which is why the base set-up has to run first.
        coordinator = std::make_unique<SessionHandoffCoordinator>(client(), options);
        // With an interval of 0 the timer fires on each pass of the event loop. It moves the clock
        // by 1000 only while something sleeps on it, so time does not run ahead between two waits.
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [this] {
            if (clock.pendingSleepers() > 0) clock.advance(1000);
        });
        ticker.start();
    }
    // Runs a whole hand-off and returns when it has ended. Progress must be gone by then, whether
    // the hand-off succeeded or ended in a notice.
    void run(const MacPendingSessionHandoff& pending)
    {
        test::runTask(presenter.perform(pending, coordinator.get(), [this](const SessionHandoffTarget& t, const MachineID& m) {
            opens.append({t, m});
        }), std::chrono::seconds(60));
        EXPECT_FALSE(presenter.progress());
    }
    // Replaces the coordinator with a function that returns the given answer. This reaches the
    // presenter with answers the coordinator would already have refused.
    void runWith(const SessionHandoffResponse& answer)
    {
        test::runTask(presenter.perform(
            MacPendingSessionHandoff{kSource, CLIKind("claude")},
            [answer](SessionHandoffSource, CLIKind) -> QCoro::Task<SessionHandoffResponse> { co_return answer; },
            [this](const SessionHandoffTarget& t, const MachineID& m) { opens.append({t, m}); }));
    }

    // Members are destroyed in reverse order. The coordinator holds a pointer to the clock and
    // works in the folder, so both have to be declared before it.
    ManualClock clock;
    QTemporaryDir folder;
    QTimer ticker;
    std::unique_ptr<SessionHandoffCoordinator> coordinator;
    MacSessionHandoffPresenter presenter;
    // Targets the presenter opened, each with its machine. It stays empty whenever a hand-off ends
    // in a notice.
    QList<QPair<SessionHandoffTarget, MachineID>> opens;
};

TEST_F(HandoffPresenterTest, ADemoHandoffOpensItsTargetWithProgressMeanwhile)
{
    QStringList progress;
    QObject scope; // the connection ends with this test's locals
    // The signal also comes when progress is cleared. Only set texts are kept, so one entry means
    // the text was set once and not rewritten while polling.
    QObject::connect(&presenter, &MacSessionHandoffPresenter::progressChanged, &scope, [&] {
        if (presenter.progress()) progress.append(*presenter.progress());
    });
    run(MacPendingSessionHandoff{kSource, CLIKind("claude")});
    ASSERT_EQ(opens.size(), 1);
    // The hand-off stays on the source's machine; only the CLI changes, from codex to claude.
    EXPECT_EQ(opens.first().second, MachineID("workstation"));
    EXPECT_EQ(opens.first().first.cli, CLIKind("claude"));
    EXPECT_FALSE(presenter.notice());
    ASSERT_EQ(progress.size(), 1);
    EXPECT_TRUE(progress.first().startsWith(QStringLiteral("Starting ")));
    // The start answer is not the final one, so the coordinator has to poll. The check is a lower
    // bound because the exact number of reads is up to the demo.
    EXPECT_GE(hits(QStringLiteral("/api/home/handoff/status")), 3);
}

TEST_F(HandoffPresenterTest, RefusalsBecomeNotices)
{
    // One refused answer and what should become of it. logTail is the part of the log line after
    // the fixed prefix, and machine is the one the notice should name.
    struct Case {
        const char* body;
        int status;
        const char* title;
        const char* message;
        const char* logTail;
        bool openTarget;
        bool copyBriefing;
        const char* machine;
    };
    // Notice and log choose their text differently. The notice takes error, then message, then
    // "Handoff failed (HTTP n)."; the log takes error, then code, then "unknown error". So the
    // fourth answer, which has only a message, shows "Copy it yourself." but logs "HTTP 502
    // unknown error".
    const QList<Case> cases{
        // 409 without texts: the status in the message, the code (or "unknown error") in the log.
        {R"({"ok":false,"code":"busy"})", 409, "Handoff failed", "Handoff failed (HTTP 409).", "HTTP 409 busy", false, false, "workstation"},
        {R"({"ok":false})", 409, "Handoff failed", "Handoff failed (HTTP 409).", "HTTP 409 unknown error", false, false, "workstation"},
        // Partial without a briefing: "Open target" and "Dismiss" only.
        {R"({"ok":false,"partial":true,"machine":"studio-mac","error":"The briefing could not be written.","target":{"cli":"claude","id":"t-9","name":"claude-t-9"}})",
         502, "Target started; briefing needs help", "The briefing could not be written.", "HTTP 502 The briefing could not be written.", true, false, "studio-mac"},
        {R"({"ok":false,"partial":true,"machine":"workstation","message":"Copy it yourself.","briefing":"Pick up at step 3","target":{"cli":"claude","id":"t-9","name":"claude-t-9"}})",
         502, "Target started; briefing needs help", "Copy it yourself.", "HTTP 502 unknown error", true, true, "workstation"},
        // A refusal naming no machine keeps the source's machine, and no target.
        {R"({"ok":false,"error":"The source did not answer."})", 500, "Handoff failed", "The source did not answer.", "HTTP 500 The source did not answer.", false, false, "workstation"},
    };
    for (const Case& c : cases) {
        // Adds the answer's text to each failure below, since all cases share the same lines.
        SCOPED_TRACE(c.body);
        // The coordinator hands the server's refusal on as a SessionHandoffFailure.
        const SessionHandoffFailure failure(c.status, SessionHandoffResponse::fromJson(test::jsonObject(c.body), "answer"));
        // A new capture for each case, so the line of an earlier case cannot satisfy the check.
        Log::Capture log;
        test::runTask(presenter.perform(
            MacPendingSessionHandoff{kSource, CLIKind("claude")},
            [failure](SessionHandoffSource, CLIKind) -> QCoro::Task<SessionHandoffResponse> {
                throw failure;
                // Never reached, but it makes the lambda a coroutine. The exception is then stored
                // in the task and comes out where the presenter awaits it, as it would with the
                // real coordinator, and not from the call itself.
                co_return SessionHandoffResponse{};
            },
            [this](const SessionHandoffTarget& t, const MachineID& m) { opens.append({t, m}); }));
        EXPECT_FALSE(presenter.progress());
        ASSERT_TRUE(presenter.notice());
        EXPECT_EQ(presenter.notice()->title, QString::fromUtf8(c.title));
        EXPECT_EQ(presenter.notice()->message, QString::fromUtf8(c.message));
        EXPECT_EQ(presenter.notice()->offersOpen(), c.openTarget);
        EXPECT_EQ(presenter.notice()->offersCopy(), c.copyBriefing);
        // The third answer names studio-mac and the notice follows it, although the source is on
        // workstation.
        EXPECT_EQ(presenter.notice()->machine, MachineID(c.machine));
        EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX session handoff failed: ") + QString::fromUtf8(c.logTail)))
            << log.lines().join("\n").toStdString();
    }
    // Even the partial answers, which do name a target, open nothing by themselves. That is left
    // to the button in the notice.
    EXPECT_TRUE(opens.isEmpty());

    // Through the coordinator, a refused request ends as a "Handoff failed" notice with its text.
    server().script("POST", kHandoff, homesim::SimResponse::json(test::jsonObject(R"({"ok":false,"code":"busy"})"), 409));
    Log::Capture log;
    run(MacPendingSessionHandoff{kSource, CLIKind("claude")});
    ASSERT_TRUE(presenter.notice());
    EXPECT_EQ(presenter.notice()->title, QStringLiteral("Handoff failed"));
    EXPECT_TRUE(presenter.notice()->message.contains(QStringLiteral("409")));
    EXPECT_FALSE(presenter.notice()->offersOpen());
    EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX session handoff failed: ")));
}

TEST_F(HandoffPresenterTest, SuccessWithoutTargetAndOtherErrors)
{
    // The answer says ok and names a machine but has no target. There is nothing to open, so the
    // presenter has to treat it as a failure and supply its own text.
    SessionHandoffResponse noTarget;
    noTarget.ok = true;
    noTarget.machine = MachineID("workstation");
    runWith(noTarget);
    ASSERT_TRUE(presenter.notice());
    EXPECT_EQ(presenter.notice()->title, QStringLiteral("Handoff failed"));
    EXPECT_EQ(presenter.notice()->message, QStringLiteral("The server reported success without a target session."));
    EXPECT_FALSE(presenter.notice()->offersOpen());
    EXPECT_TRUE(opens.isEmpty());

    // Through the coordinator a finished answer without target is refused as a wrong shape.
    server().script("POST", kHandoff,
                    homesim::SimResponse::json(test::jsonObject(R"({"ok":true,"machine":"workstation","source":{"cli":"codex","id":"w-2291"}})")));
    Log::Capture log;
    run(MacPendingSessionHandoff{kSource, CLIKind("gemini")});
    ASSERT_TRUE(presenter.notice());
    EXPECT_EQ(presenter.notice()->title, QStringLiteral("Handoff failed"));
    EXPECT_FALSE(presenter.notice()->offersOpen());
    // The same failure as above by the other route: here the coordinator refuses the answer, and
    // the presenter still ends with a notice, a log line and nothing opened.
    EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX session handoff failed: ")));
    EXPECT_TRUE(opens.isEmpty());
}

TEST_F(HandoffPresenterTest, WindowPresentationConfirmsShowsProgressAndNotices)
{
    QWidget window;
    window.resize(900, 600);
    test::FakeClipboard clipboard;
    int refreshed = 0;
    MacSessionHandoffPresentation::Parts parts;
    parts.presenter = &presenter;
    parts.coordinator = coordinator.get();
    parts.open = [this](const SessionHandoffTarget& t, const MachineID& m) { opens.append({t, m}); };
    parts.clipboard = &clipboard;
    // Counts finished hand-offs, and serves below as the sign that the whole flow is over.
    parts.afterHandoff = [&] { ++refreshed; };
    // Declared after the clipboard, the counter and the window it refers to, so it is destroyed
    // before them.
    MacSessionHandoffPresentation presentation(parts, &window);
    // The strip lies in this window, and its isVisible() can only turn true once the window is
    // shown.
    window.show();

    // Cancel sends nothing.
    presenter.setPending(MacPendingSessionHandoff{kSource, CLIKind("claude")});
    // Setting a pending hand-off is enough to bring up the question; the presentation follows the
    // presenter. Nothing is sent until it is confirmed.
    ASSERT_NE(presentation.confirmation(), nullptr);
    EXPECT_EQ(presentation.confirmation()->text(),
              QStringLiteral("Hand off \u201CSpeed up the image resizer\u201D to ") + CLIKind("claude").displayName() + "?");
    // The buttons are looked up by object name, so a renamed button breaks these tests even if its
    // label stays the same.
    presentation.confirmation()->findChild<QPushButton*>("handoff-cancel")->click();
    EXPECT_FALSE(presenter.pending());
    EXPECT_EQ(hits(kHandoff), 0);

    presenter.setPending(MacPendingSessionHandoff{kSource, CLIKind("claude")});
    test::actionFlowsSnapshot(presentation.confirmation(), QStringLiteral("handoff-confirmation"));
    // Confirming clears the pending hand-off at once, while the request runs on afterwards. That
    // is why the strip has to be waited for.
    presentation.confirmation()->findChild<QPushButton*>("handoff-confirm")->click();
    EXPECT_FALSE(presenter.pending());
    ASSERT_TRUE(test::waitUntil([&] { return presentation.strip()->isVisible(); }));
    EXPECT_TRUE(presentation.strip()->text().startsWith(QStringLiteral("Starting ")));
    test::actionFlowsSnapshot(&window, QStringLiteral("handoff-progress"));
    ASSERT_TRUE(test::waitUntil([&] { return refreshed == 1; }, std::chrono::seconds(30)));
    // When afterHandoff has been called, the progress strip must already be gone and the target
    // opened.
    EXPECT_FALSE(presentation.strip()->isVisible());
    EXPECT_EQ(opens.size(), 1);
    // Exactly one request in all: none from the cancelled question and one from the confirmed one.
    EXPECT_EQ(hits(kHandoff), 1);

    // A partial notice offers its target and its briefing.
    MacSessionHandoffNotice notice{QUuid::createUuid(), "Target started; briefing needs help", "Copy it & go.",
                                   MachineID("workstation"), SessionHandoffTarget{CLIKind("claude"), "t-9", "claude-t-9"},
                                   QStringLiteral("Pick up at step 3")};
    // Set by hand, without a hand-off, to test the box alone.
    presenter.setNotice(notice);
    QMessageBox* box = presentation.noticeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Target started; briefing needs help"));
    test::actionFlowsSnapshot(box, QStringLiteral("handoff-notice"));
    box->findChild<QPushButton*>("handoff-copy-briefing")->click();
    // Copying puts the briefing on the clipboard and also ends the notice, so it has to be set
    // again before the other button can be tried.
    EXPECT_EQ(clipboard.text(), QStringLiteral("Pick up at step 3"));
    EXPECT_FALSE(presenter.notice());
    presenter.setNotice(notice);
    presentation.noticeBox()->findChild<QPushButton*>("handoff-open-target")->click();
    // One target came from the confirmed hand-off and the second from this button.
    EXPECT_EQ(opens.size(), 2);
    // Without a target and a briefing the two buttons are not created at all, rather than shown
    // disabled. Dismiss remains, so such a notice can still be closed.
    notice.target.reset();
    notice.briefing.reset();
    presenter.setNotice(notice);
    EXPECT_EQ(presentation.noticeBox()->findChild<QPushButton*>("handoff-open-target"), nullptr);
    EXPECT_EQ(presentation.noticeBox()->findChild<QPushButton*>("handoff-copy-briefing"), nullptr);
    ASSERT_NE(presentation.noticeBox()->findChild<QPushButton*>("handoff-dismiss"), nullptr);
}

TEST_F(HandoffPresenterTest, MenuTable)
{
    LaunchWait wait;
    // Fills the wait table for win-lab first, because items() only reads what is already there and
    // asks no server.
    test::runTask(wait.refresh(MachineID("win-lab"), client()));
    const QList<CLIKind> targets{CLIKind("claude"), CLIKind("gemini")};
    const QString waits = QStringLiteral(" \u2014 Launch on Windows waits for a terminal-service update");

    // A session on the home server: nothing waits, nothing is asked.
    const SessionHandoffSource onServer{MachineID::server(), CLIKind("codex"), "s-logrotate", "Fix log rotation"};
    // An item is the CLI, its label and whether it can be chosen. Away from the Windows machine
    // the labels stay plain and the given order is kept.
    EXPECT_EQ(MacSessionHandoffMenu::items(onServer, targets, wait),
              (QList<MacSessionHandoffMenu::Item>{{CLIKind("claude"), CLIKind("claude").displayName(), true},
                                                  {CLIKind("gemini"), CLIKind("gemini").displayName(), true}}));
    // On the Windows machine claude waits: it moves to the disabled part.
    const SessionHandoffSource onWindows{MachineID("win-lab"), CLIKind("codex"), "x1", "Windows job"};
    // The targets go in as claude, gemini. The waiting claude moves behind gemini, is disabled and
    // has the reason added to its label.
    const QList<MacSessionHandoffMenu::Item> items = MacSessionHandoffMenu::items(onWindows, targets, wait);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first(), (MacSessionHandoffMenu::Item{CLIKind("gemini"), CLIKind("gemini").displayName(), true}));
    EXPECT_EQ(items.last(), (MacSessionHandoffMenu::Item{CLIKind("claude"), CLIKind("claude").displayName() + waits, false}));
    // Every target waits: only disabled items, the menu itself enabled.
    const QList<MacSessionHandoffMenu::Item> onlyWaiting = MacSessionHandoffMenu::items(onWindows, {CLIKind("claude")}, wait);
    for (const auto& item : onlyWaiting) EXPECT_FALSE(item.enabled);

    // The refresh at the top of this test may already have been counted, so later checks are
    // relative to this number.
    const int before = hits(QStringLiteral("/api/home/clis"));
    MacSessionHandoffMenu serverMenu(onServer, targets, &wait, [this] { return client(); });
    serverMenu.show();
    // Showing the menu of a session on the home server starts no refresh, since nothing there can
    // wait.
    EXPECT_EQ(serverMenu.refreshCount(), 0);
    MacSessionHandoffMenu windowsMenu(onWindows, {CLIKind("claude")}, &wait, [this] { return client(); });
    windowsMenu.show();
    // Showing the Windows menu starts exactly one refresh. The count rises at once, but the
    // request reaches the server later and has to be waited for.
    EXPECT_EQ(windowsMenu.refreshCount(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return hits(QStringLiteral("/api/home/clis")) == before + 1; }));
    // The button stays usable although its only target waits, so the user can open the menu and
    // read why. With no targets at all, as further down, it is disabled.
    EXPECT_TRUE(windowsMenu.isEnabled());
    EXPECT_EQ(windowsMenu.text(), QStringLiteral("Hand off to\u2026"));
    QList<CLIKind> chosen;
    QObject::connect(&serverMenu, &MacSessionHandoffMenu::chosen, [&](const CLIKind& k) { chosen.append(k); });
    // Fills the actions without opening the popup, so the first one can be triggered directly. It
    // is claude, the first target given.
    serverMenu.rebuildMenu();
    serverMenu.menu()->actions().first()->trigger();
    EXPECT_EQ(chosen, QList<CLIKind>{CLIKind("claude")});

    // While a hand-off runs, both the label and the enabled state change, which keeps a second one
    // from being started here.
    serverMenu.setRunning(true);
    EXPECT_EQ(serverMenu.text(), QStringLiteral("Handing off\u2026"));
    EXPECT_FALSE(serverMenu.isEnabled());
    // No targets: disabled, but with the normal label, so it does not look like a hand-off in
    // progress.
    MacSessionHandoffMenu none(onServer, {}, &wait, [this] { return client(); });
    EXPECT_FALSE(none.isEnabled());
    EXPECT_EQ(none.text(), QStringLiteral("Hand off to\u2026"));
    test::actionFlowsSnapshot(&windowsMenu, QStringLiteral("handoff-menu-button"));
}

// ---- OpenCode ---------------------------------------------------------------

const char* kUUID = "3f6d2c1b-8e4a-4b7d-9c2e-1a5b7d9e0f24";

// Opens the management sheet for a given request and collects its completion messages and close
// requests across all sheets of a test.
class OpenCodeSheetTest : public test::ActionFlowsTest {
protected:
    std::unique_ptr<MacOpenCodeManagementSheet> sheet(MacOpenCodeManagementRequest request)
    {
        auto s = std::make_unique<MacOpenCodeManagementSheet>(request, [this] { return client(); });
        QObject::connect(s.get(), &MacOpenCodeManagementSheet::completed, [this](const QString& m) { messages.append(m); });
        QObject::connect(s.get(), &MacOpenCodeManagementSheet::closeRequested, [this] { ++closes; });
        s->show();
        return s;
    }
    // Presses the action and waits for finished, which comes after a failure as well as after a
    // success. The busy state and the locked Cancel are read straight after the click, before an
    // answer can arrive.
    void press(MacOpenCodeManagementSheet& s)
    {
        bool done = false;
        QObject scope; // the connection ends with this call
        QObject::connect(&s, &MacOpenCodeManagementSheet::finished, &scope, [&] { done = true; });
        QTest::mouseClick(s.actionButton(), Qt::LeftButton);
        EXPECT_TRUE(s.busy());
        EXPECT_FALSE(s.cancelButton()->isEnabled());
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
    }
    // Success texts only. A failed operation adds nothing here and shows its error in the sheet.
    QStringList messages;
    int closes = 0;
};

TEST_F(OpenCodeSheetTest, RequestIdentity)
{
    using Op = MacOpenCodeManagementRequest::Operation;
    const SessionAccessTarget t = target("server", "opencode", kUUID, "Importer");
    const MacOpenCodeManagementRequest rename{t, Op::rename, false};
    const MacOpenCodeManagementRequest renameLive{t, Op::rename, true};
    const MacOpenCodeManagementRequest remove{t, Op::deleteSaved, false};
    // The identity is machine, CLI, session id and operation, joined by "|". The operation
    // deleteSaved is written as "delete".
    EXPECT_EQ(rename.id(), QStringLiteral("server|opencode|") + kUUID + "|rename");
    EXPECT_EQ(remove.id(), QStringLiteral("server|opencode|") + kUUID + "|delete");
    // Whether the session is live is not part of the identity, so a session that starts or stops
    // does not turn an open request into another one.
    EXPECT_EQ(rename.id(), renameLive.id());
    EXPECT_NE(rename.id(), remove.id());
}

TEST_F(OpenCodeSheetTest, RenameDisplayOnlyForAUUIDAndPlainOtherwise)
{
    // The form of the session id decides the wording. A UUID gets the display-name rename with a
    // notice; "oc-118" below is no UUID and gets a plain rename without one.
    auto uuid = sheet({target("server", "opencode", kUUID, "Old name"), MacOpenCodeManagementRequest::Operation::rename, false});
    EXPECT_EQ(MacOpenCodeManagementSheet::headline(uuid->request()), QStringLiteral("Rename display name"));
    ASSERT_NE(uuid->noticeLabel(), nullptr);
    EXPECT_EQ(uuid->titleField()->text(), QStringLiteral("Old name"));
    // A title of nothing but white space counts as empty and cannot be sent.
    uuid->titleField()->setText(QStringLiteral("   \n"));
    EXPECT_FALSE(uuid->actionButton()->isEnabled());
    uuid->titleField()->setText(QStringLiteral("  Importer & exporter \n"));
    test::actionFlowsSnapshot(uuid.get(), QStringLiteral("opencode-rename"));
    press(*uuid);
    // The title is trimmed before sending: the spaces and the line end typed around "Importer &
    // exporter" are gone. The session id goes in the path, the machine in the body.
    EXPECT_EQ(lastBody(QStringLiteral("/api/home/opencode/sessions/") + kUUID + "/title"),
              test::jsonObject(R"({"title":"Importer & exporter","machine":"server"})"));
    EXPECT_EQ(messages, QStringList{"Tolvane display name changed to Importer & exporter."});
    EXPECT_EQ(closes, 1);

    auto plain = sheet({target("workstation", "opencode", "oc-118", "Importer"), MacOpenCodeManagementRequest::Operation::rename, false});
    EXPECT_EQ(MacOpenCodeManagementSheet::headline(plain->request()), QStringLiteral("Rename"));
    EXPECT_EQ(plain->noticeLabel(), nullptr);
    // The server's confirmed title is the one in the message.
    server().script("PUT", "/api/home/opencode/sessions/oc-118/title",
                    homesim::SimResponse::json(test::jsonObject(
                        R"({"ok":true,"title":"Server title","machine":"workstation","cli":"opencode","id":"oc-118"})")));
    // Differs from the scripted answer on purpose, so the message shows which of the two titles
    // was used.
    plain->titleField()->setText(QStringLiteral("Typed title"));
    press(*plain);
    EXPECT_EQ(messages.last(), QStringLiteral("Renamed to Server title."));

    // A machine the registry does not know shows its raw id.
    EXPECT_EQ(MacOpenCodeManagementSheet::placeLine(target("gone-box", "opencode", "x", "x")), QStringLiteral("OpenCode \u00B7 gone-box"));
    EXPECT_EQ(MacOpenCodeManagementSheet::placeLine(target("workstation", "opencode", "x", "x")),
              QStringLiteral("OpenCode \u00B7 Workstation"));
}

TEST_F(OpenCodeSheetTest, DeleteRefusedTwiceWhileLiveAndFailuresStayOpen)
{
    // A live session cannot be deleted. The sheet blocks this at two levels, the button and
    // perform() itself, and both are tried.
    auto live = sheet({target("workstation", "opencode", "oc-118", "Importer"), MacOpenCodeManagementRequest::Operation::deleteSaved, true});
    EXPECT_EQ(MacOpenCodeManagementSheet::headline(live->request()), QStringLiteral("Delete conversation"));
    EXPECT_TRUE(live->noticeLabel()->text().startsWith(QStringLiteral("This session is running.")));
    EXPECT_FALSE(live->actionButton()->isEnabled());
    // Called directly, past the disabled button. It must return without becoming busy and without
    // sending a request.
    live->perform();
    EXPECT_FALSE(live->busy());
    EXPECT_EQ(hits(QStringLiteral("/api/home/delete-saved")), 0);

    // A refusal keeps the sheet open with the red error and one log line.
    auto unknown = sheet({target("server", "opencode", kUUID, "Not saved"), MacOpenCodeManagementRequest::Operation::deleteSaved, false});
    Log::Capture log;
    // The server does not know this session as a saved one, so the deletion is refused after it
    // was sent.
    press(*unknown);
    ASSERT_TRUE(unknown->error());
    EXPECT_EQ(*unknown->error(), QStringLiteral("Network error: No such saved session."));
    EXPECT_TRUE(unknown->errorLabel()->isVisible());
    EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX OpenCode delete failed: ")));
    // No close request after a failure: the error stays readable, and the action is enabled again
    // for another try.
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(unknown->actionButton()->isEnabled());
    test::actionFlowsSnapshot(unknown.get(), QStringLiteral("opencode-delete-failed"));

    auto saved = sheet({target("workstation", "opencode", "oc-118", "Importer"), MacOpenCodeManagementRequest::Operation::deleteSaved, false});
    press(*saved);
    // Exactly one message, which also shows that the refused deletion before it reported no
    // success.
    EXPECT_EQ(messages, QStringList{"Deleted Importer after creating a private backup."});
    EXPECT_EQ(closes, 1);
}

TEST_F(OpenCodeSheetTest, MenuEntryOnlyForOpenCode)
{
    QList<MacOpenCodeManagementRequest> selected;
    QMenu menu;
    // For another CLI no entry is added, and the caller gets nullptr instead of an action.
    EXPECT_EQ(MacOpenCodeManagementActions::add(&menu, target("server", "claude", "x", "x"), false,
                                                [&](const MacOpenCodeManagementRequest& r) { selected.append(r); }),
              nullptr);
    // The flag after the target says whether the session is live. It has to arrive in the request,
    // because the sheet refuses to delete a live session by it.
    QAction* uuid = MacOpenCodeManagementActions::add(&menu, target("server", "opencode", kUUID, "A"), true,
                                                      [&](const MacOpenCodeManagementRequest& r) { selected.append(r); });
    QAction* plain = MacOpenCodeManagementActions::add(&menu, target("workstation", "opencode", "oc-118", "B"), false,
                                                       [&](const MacOpenCodeManagementRequest& r) { selected.append(r); });
    // Both actions are dereferenced below. The labels then follow the form of the session id, as
    // the sheet's headline does.
    ASSERT_NE(uuid, nullptr);
    EXPECT_EQ(uuid->text(), QStringLiteral("Rename display name"));
    EXPECT_EQ(plain->text(), QStringLiteral("Rename"));
    // Only this entry is triggered. One request in the list shows that adding the entries did not
    // call the handler, and that the other entry did not react.
    uuid->trigger();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().operation, MacOpenCodeManagementRequest::Operation::rename);
    EXPECT_TRUE(selected.first().isLive);
}

} // namespace
