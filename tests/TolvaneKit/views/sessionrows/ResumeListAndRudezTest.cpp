// The resume-on-restart list and the RUDEZ link sheet against the stand-in
// server's demo routes, and the workers disclosure painter drawn by a test
// host (no widget per line).
#include "TolvaneKit/components/rail/SessionWorkersDisclosurePainter.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/rudez/SessionRudezCache.h"
#include "TolvaneKit/views/continuity/ResumeOnRestartList.h"
#include "TolvaneKit/views/rudez/SessionRudezSheet.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/SessionActionsDemo.h"
#include "homesim/demo/TagsUsageDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"
#include "tests/TolvaneKit/views/sessionrows/ActionFlowsSnapshot.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Drives the resume-on-restart list and the RUDEZ sheet through real requests to a simulated home
// server, and checks the workers painter by its geometry and pixels. The demo routes give the
// normal answers; a test scripts an answer just before the action that should receive it, and the
// demo route answers again afterwards. Widgets load when they are shown, so the tests wait on
// their state before reading rows or fields. What was sent is then checked from the server's
// record of requests.
const QString kList = QStringLiteral("/api/home/sessions/resume-on-restart");
const QString kRudez = QStringLiteral("/api/home/session-rudez");

// Starts the server with both sets of demo routes for each test and gives tests a client and a
// short way to script answers.
class ActionFlowViewsTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // Returns each handler unchanged, so the demo routes are installed with no wrapper around
        // them.
        const auto open = [](homesim::HomeServer::Handler h) { return h; };
        homesim::installSessionActionsDemo(server(), open);
        homesim::installTagsUsageDemo(server(), open);
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<FixtureAuth>(), &session, nullptr, false); }
    // Queues an answer for one request. The body must be a JSON object: an array or malformed text
    // becomes an empty object here, so a test of another top-level shape has to call
    // server().script itself.
    void script(const QByteArray& method, const QString& path, const char* body, int status = 200)
    {
        server().script(method, path, homesim::SimResponse::json(QJsonDocument::fromJson(body).object(), status));
    }

    // Clients keep a pointer to this session. As a fixture member it outlives the widgets created
    // inside a test body.
    URLSession session;
};

// Leaves out hidden widgets, so a count stands for the buttons on offer and not for all that were
// built.
template <class W> QList<W*> named(QWidget* root, const QString& name)
{
    QList<W*> out;
    for (W* w : root->findChildren<W*>(name))
        if (!w->isHidden()) out.append(w);
    return out;
}

TEST_F(ActionFlowViewsTest, ResumeListRowsButtonsAndStatus)
{
    ResumeOnRestartList list(client(), true);
    list.resize(460, 400);
    // Read before show(): the loading text must be there from construction, without waiting for a
    // request to begin.
    EXPECT_EQ(list.statusText(), QStringLiteral("Loading\u2026"));
    list.show();
    ASSERT_TRUE(test::waitUntil([&] { return list.loaded(); }));
    // The row numbers used below (0 is working, 3 is failed) rest on the demo's order of these
    // four sessions.
    ASSERT_EQ(list.sessions().size(), 4);
    EXPECT_FALSE(list.statusText());
    // Paused and failed rows offer "Resume now"; only the failed one is orange.
    EXPECT_EQ(named<QPushButton>(&list, "resume-on-restart-now").size(), 3);
    // Row 0 is still working and has nothing to resume, which is why four rows give three buttons.
    EXPECT_EQ(list.row(0)->findChildren<QPushButton*>("resume-on-restart-now").size(), 0);
    EXPECT_EQ(list.row(3)->findChildren<QPushButton*>("resume-on-restart-now").size(), 1);
    test::actionFlowsSnapshot(&list, QStringLiteral("resume-on-restart"));

    // Resume now: busy while it runs, then the reload shows the new state.
    list.resumeNow(3);
    // A row is identified by machine, CLI and id joined with '|', the form used for both busy()
    // and rowErrors().
    const QString key = QStringLiteral("server|codex|sa-failed-62d8");
    // The key is entered before resumeNow returns, so no wait is needed, and a row is marked
    // before its answer arrives.
    EXPECT_TRUE(list.busy().contains(key));
    // The key leaves only after the reload as well, so the new state can be read straight after
    // this wait.
    ASSERT_TRUE(test::waitUntil([&] { return list.busy().isEmpty(); }));
    EXPECT_EQ(list.sessions().at(3).state, ResumeOnRestartState::ok);

    // A refused switch leaves the row with its error; the switch reads on again.
    script("POST", kList, R"({"ok":false})");
    // The capture has to exist before the action whose failure it should record.
    Log::Capture log;
    list.setEnabledAt(0, false);
    ASSERT_TRUE(test::waitUntil([&] { return list.busy().isEmpty(); }));
    // The refusal carried no error text, so the row falls back to this fixed sentence.
    EXPECT_EQ(list.rowErrors().value("server|codex|sa-working-4c1e"), QStringLiteral("Resume on restart could not be saved."));
    EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX resume-on-restart Resume on restart switch failed: ")));
    // A refused switch must not drop a row.
    EXPECT_EQ(list.sessions().size(), 4);
    // The next action clears the error first; switching off succeeds and the list reloads
    // (a server that no longer lists the session drops its row).
    script("GET", kList, R"({"ok":true,"sessions":[{"machine":"workstation","cli":"claude","id":"sa-waiting-19de","state":"paused"},{"machine":"workstation","cli":"gemini","id":"sa-exited-a9c4","state":"paused"},{"machine":"server","cli":"codex","id":"sa-failed-62d8","state":"ok"}]})");
    list.setEnabledAt(0, false);
    // Checked without waiting: the old error goes when the new attempt starts, not when it
    // succeeds.
    EXPECT_FALSE(list.rowErrors().contains("server|codex|sa-working-4c1e"));
    ASSERT_TRUE(test::waitUntil([&] { return list.busy().isEmpty(); }));
    QJsonObject lastPost;
    // The reload's GET comes after the POST, so the last request is not the one wanted; the loop
    // keeps the latest POST.
    for (const auto& r : server().requestsTo(kList))
        if (r.method == "POST") lastPost = r.json().toObject();
    // Compared as a JSON value because a missing field is undefined and differs from false,
    // whereas toBool() would give false for both.
    EXPECT_EQ(lastPost.value("enabled"), QJsonValue(false));
    EXPECT_EQ(list.sessions().size(), 3);

    // A failed reload keeps the rows under the error; the next good one clears it.
    script("GET", kList, R"({"ok":false,"error":"The owner is restarting."})");
    list.refresh();
    // loaded() has been true since the first read and can't mark the end of this one, so the wait
    // is on the error.
    ASSERT_TRUE(test::waitUntil([&] { return list.error().has_value(); }));
    EXPECT_EQ(list.statusText(), QStringLiteral("Could not load Resume on restart: The owner is restarting."));
    // The three rows of the last good answer stay in place while the error is shown.
    EXPECT_EQ(list.sessions().size(), 3);
    // The scripted failure is used up, so this read reaches the demo route and succeeds.
    list.refresh();
    ASSERT_TRUE(test::waitUntil([&] { return !list.error(); }));
}

TEST_F(ActionFlowViewsTest, ResumeListDerivedValuesAndWrongShapes)
{
    SessionResumeOnRestart bare;
    bare.cli = "codex";
    bare.id = "s1";
    // A session without a machine counts as one on "server", so its key matches that of a session
    // that names it.
    EXPECT_EQ(ResumeOnRestartList::key(bare), QStringLiteral("server|codex|s1"));
    bare.title = "";
    // An empty title is treated like a missing one and the id takes its place.
    EXPECT_EQ(ResumeOnRestartList::displayTitle(bare), QStringLiteral("s1"));
    SessionResumeOnRestart onlyMachine;
    onlyMachine.machine = "mini";
    // Missing parts leave their separators, so the key keeps three fields: "mini", empty, empty.
    EXPECT_EQ(ResumeOnRestartList::key(onlyMachine), QStringLiteral("mini||"));
    EXPECT_EQ(ResumeOnRestartList::displayTitle(onlyMachine), QString());
    // With no CLI the text before the separator is empty, which leaves the leading space.
    EXPECT_EQ(ResumeOnRestartList::placeLine(onlyMachine), QStringLiteral(" \u00B7 mini"));

    script("GET", kList, R"({"ok":true,"sessions":[]})");
    ResumeOnRestartList empty(client(), false);
    empty.show();
    ASSERT_TRUE(test::waitUntil([&] { return empty.loaded(); }));
    // An empty list has its own sentence, distinct from both loading and failure.
    EXPECT_EQ(empty.statusText(), QStringLiteral("No sessions resume on restart yet."));

    script("GET", kList, R"({"sessions":"nope"})");
    ResumeOnRestartList broken(client(), true);
    broken.show();
    // loaded() means the first read has ended, not that it succeeded; the wrongly shaped answer
    // sets it together with an error.
    ASSERT_TRUE(test::waitUntil([&] { return broken.loaded(); }));
    ASSERT_TRUE(broken.error());
    EXPECT_TRUE(broken.statusText()->startsWith(QStringLiteral("Could not load Resume on restart: ")));
    EXPECT_TRUE(broken.sessions().isEmpty());
}

// Adds a cache shared by the test's sheets and a counter of close requests. Nothing here acts on
// closeRequested, so a sheet stays usable after Save has asked to close it.
class RudezSheetTest : public ActionFlowViewsTest {
protected:
    // Builds, wires and shows a sheet for one session. The signals are connected before show(),
    // since showing starts the read. The caller owns the sheet and should drop it within the test
    // body, because its close handler uses the fixture and it holds the cache's address.
    std::unique_ptr<SessionRudezSheet> sheet(const char* machine, const char* cli, const char* id)
    {
        SessionTagIdentity identity;
        identity.machine = machine;
        identity.cli = cli;
        identity.id = id;
        auto s = std::make_unique<SessionRudezSheet>(QStringLiteral("Fix the nightly backup job"), identity,
                                                     SessionRudezSheet::Service::live(client(), &session, identity), &cache);
        QObject::connect(s.get(), &SessionRudezSheet::closeRequested, [this] { ++closes; });
        // The end of the read is kept as a property on the sheet, so loaded() also works when the
        // signal came before it was called.
        s->setProperty("test-loaded", false);
        QObject::connect(s.get(), &SessionRudezSheet::refreshed, s.get(), [raw = s.get()] { raw->setProperty("test-loaded", true); });
        s->resize(440, 560);
        s->show();
        return s;
    }
    /// Waits for the read that showing the sheet started.
    void loaded(SessionRudezSheet& s)
    {
        ASSERT_TRUE(test::waitUntil([&] { return s.property("test-loaded").toBool(); }));
    }
    // Clicks Save and waits for the end of the attempt. The saved signal also follows a refused
    // save, so callers must check status() or closes for the outcome. Tests whose save sends
    // nothing click the button directly.
    void saveAndWait(SessionRudezSheet& s)
    {
        bool done = false;
        QObject scope; // the connection ends with this call
        // Connected before the click so that an early signal isn't missed.
        QObject::connect(&s, &SessionRudezSheet::saved, &scope, [&] { done = true; });
        QTest::mouseClick(s.saveButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
    }
    // Counts each request to the route that isn't a GET: five requests with four reads give 1.
    int puts() { return int(server().requestsTo(kRudez).size()) - gets(); }
    int gets()
    {
        int n = 0;
        // The comparison adds 1 for a GET and 0 for another method.
        for (const auto& r : server().requestsTo(kRudez)) n += r.method == "GET";
        return n;
    }

    SessionRudezCache cache;
    int closes = 0;
};

TEST_F(RudezSheetTest, LinkedSessionOpensOnConnectAndUnchangedSaveSendsNothing)
{
    auto s = sheet("server", "claude", "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");
    // Until the read has ended the sheet doesn't know whether a link exists, so no mode is chosen
    // and Save is off.
    EXPECT_FALSE(s->mode());
    EXPECT_FALSE(s->saveButton()->isEnabled());
    loaded(*s);
    EXPECT_EQ(s->mode(), SessionRudezSheet::Mode::connect);
    // The linked session is preselected by its machine|cli|id key, which is what makes the later
    // save count as unchanged.
    EXPECT_EQ(s->connectID(), QStringLiteral("server|codex|rz-backup-fixer"));
    EXPECT_EQ(s->findChild<QLabel*>("session-rudez-current")->text(),
              QStringLiteral("Now: Backup job fixer (Codex \u00B7 GPT-5 Codex). Linking another one never stops this one."));
    // The sheet's read also fills the shared cache, without a save.
    ASSERT_TRUE(cache.rudez(SessionTagIdentity{"server", "claude", "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"}, std::nullopt));
    // The linked RUDEZ is missing from the server's list: it is offered first.
    ASSERT_NE(s->connectList(), nullptr);
    EXPECT_NE(s->findChild<QAbstractButton*>(SessionRudezSheet::modeIdentifier(SessionRudezSheet::Mode::create)), nullptr);
    EXPECT_EQ(SessionRudezSheet::modeIdentifier(SessionRudezSheet::Mode::connect),
              QStringLiteral("session-rudez-mode-Connect an existing session"));
    test::actionFlowsSnapshot(s.get(), QStringLiteral("rudez-connect"));
    // Nothing was changed, so Save asks to close within the click itself; there is no request to
    // wait for.
    QTest::mouseClick(s->saveButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(puts(), 0);

    // None for a linked session sends "none" and the cache forgets the link.
    QTest::mouseClick(s->findChild<QAbstractButton*>("session-rudez-mode-None"), Qt::LeftButton);
    // The sheet is still alive after its close request, so the same one can go on to remove the
    // link.
    EXPECT_EQ(s->mode(), SessionRudezSheet::Mode::unlinked);
    saveAndWait(*s);
    EXPECT_EQ(puts(), 1);
    EXPECT_EQ(server().requestsTo(kRudez).last().json().toObject().value("action").toString(), QStringLiteral("none"));
    const auto cached = cache.rudez(SessionTagIdentity{"server", "claude", "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"}, std::nullopt);
    // The entry stays in the cache but is empty: "known to have no link" differs from "not read
    // yet", which would be no entry.
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->isEmpty());
    // One close came from the unchanged save and one from this successful save.
    EXPECT_EQ(closes, 2);
}

TEST_F(RudezSheetTest, NewRudezPresetsDefaultsAndChangingTheCliChangesTheModel)
{
    auto s = sheet("server", "claude", "s-api-rate");
    loaded(*s);
    // A session without a link opens on None, which makes the untouched sheet a valid choice to
    // save.
    EXPECT_EQ(s->mode(), SessionRudezSheet::Mode::unlinked);
    EXPECT_FALSE(s->findChild<QLabel*>("session-rudez-current")->isVisible());
    // None without a link: Save closes and sends nothing.
    QTest::mouseClick(s->saveButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(puts(), 0);

    s->setMode(SessionRudezSheet::Mode::create);
    // Preset from the server's defaults.
    EXPECT_EQ(s->cli(), SessionRudezDefaults::pick(s->state()).first);
    EXPECT_EQ(s->model(), SessionRudezDefaults::pick(s->state()).second);
    // The comparisons with pick() would also hold if both sides were empty; this fixed value rules
    // that out.
    EXPECT_EQ(s->cli(), QStringLiteral("tolvane"));
    // A new CLI replaces the model with one of its own, so a model of the previous CLI can't be
    // sent with it.
    s->chooseCLI("claude");
    EXPECT_EQ(s->model(), QStringLiteral("claude-sonnet-4"));
    s->chooseCLI("codex");
    EXPECT_EQ(s->model(), QStringLiteral("gpt-5-codex"));
    s->chooseModel("");
    // Codex offers models, so an empty choice is incomplete and blocks Save. A CLI that offers
    // none may be saved without one.
    EXPECT_FALSE(s->saveButton()->isEnabled());
    s->chooseModel("gpt-5-codex");
    test::actionFlowsSnapshot(s.get(), QStringLiteral("rudez-new"));
    saveAndWait(*s);
    const QJsonObject sent = server().requestsTo(kRudez).last().json().toObject();
    EXPECT_EQ(sent.value("action").toString(), QStringLiteral("create"));
    EXPECT_EQ(sent.value("cli").toString(), QStringLiteral("codex"));
    EXPECT_EQ(sent.value("model").toString(), QStringLiteral("gpt-5-codex"));
}

TEST_F(RudezSheetTest, CliWithoutModelsAndFailedReadsAndSaves)
{
    // Offers one CLI without a model list and no sessions to connect, which brings out the empty
    // form of both modes.
    script("GET", kRudez,
           R"({"ok":true,"choices":{"clis":[{"id":"gemini","label":"Gemini CLI"}],"sessions":[]}})");
    auto s = sheet("server", "claude", "s-api-rate");
    loaded(*s);
    s->setMode(SessionRudezSheet::Mode::create);
    // With no defaults in the answer the only CLI on offer is chosen.
    EXPECT_EQ(s->cli(), QStringLiteral("gemini"));
    ASSERT_NE(s->findChild<QLabel*>("session-rudez-model-note"), nullptr);
    EXPECT_EQ(s->findChild<QLabel*>("session-rudez-model-note")->text(), QStringLiteral("This CLI chooses its own model."));
    s->setMode(SessionRudezSheet::Mode::connect);
    ASSERT_NE(s->findChild<QLabel*>("session-rudez-no-sessions"), nullptr);
    s->setMode(SessionRudezSheet::Mode::create);
    // Scripted just before the save, after the mode changes, which work on the state already read.
    script("PUT", kRudez, R"({"ok":false})");
    saveAndWait(*s);
    // toString() gives an empty string for a missing field too, so this accepts both an absent and
    // an empty model.
    EXPECT_EQ(server().requestsTo(kRudez).last().json().toObject().value("model").toString(), QString());
    // The refusal has no text of its own, so the fixed sentence is shown.
    EXPECT_EQ(s->status(), QStringLiteral("The RUDEZ link could not be saved."));
    // The sheet stays open with Save enabled, so the user can try again without choosing anew.
    EXPECT_TRUE(s->saveButton()->isEnabled());
    EXPECT_EQ(closes, 0);
    test::actionFlowsSnapshot(s.get(), QStringLiteral("rudez-failed-save"));

    // A wrongly shaped read keeps the empty answer and shows its error.
    server().script("GET", kRudez, homesim::SimResponse::json(QJsonArray{QStringLiteral("not an object")}));
    // A new sheet is needed because the read starts on show; refreshed is emitted after a failed
    // read as well, so loaded() still returns.
    auto broken = sheet("server", "claude", "s-api-rate");
    loaded(*broken);
    // No mode is guessed from a failed read, which keeps Save off and prevents changing a link
    // that couldn't be read.
    EXPECT_FALSE(broken->mode());
    EXPECT_FALSE(broken->status().isEmpty());
    EXPECT_FALSE(broken->saveButton()->isEnabled());
}

TEST(SessionWorkersDisclosurePainter, InsetHeightHitsAndLines)
{
    using P = SessionWorkersDisclosurePainter;
    // The inset steps at a rail width of 380: 379 gives 44, 380 gives 52, and an unknown width
    // counts as wide.
    EXPECT_EQ(P::leadingInset(379), 44);
    EXPECT_EQ(P::leadingInset(380), 52);
    EXPECT_EQ(P::leadingInset(std::nullopt), 52);

    P::Input input;
    input.counts.total = 3;
    input.counts.live = 1;
    input.counts.finished = 1;
    EXPECT_EQ(P::headerText(input), QStringLiteral("\u25B8 ") + input.counts.shortLabel());
    // Collapsed, the height is the header alone, whatever the counts say.
    EXPECT_EQ(P::height(input), P::headerHeight);
    const QRectF bounds(0, 0, 360, 400);
    // railWidth isn't set, so the inset is 52 although the bounds are 360 wide: x = 60 is on the
    // header, x = 10 falls left of it and hits nothing.
    EXPECT_EQ(P::hitTest(input, bounds, QPointF(60, 8)), P::Part::header);
    EXPECT_FALSE(P::hitTest(input, bounds, QPointF(10, 8)));

    // 500 workers: one painter call draws every line into one image.
    input.state.expanded = true;
    for (int i = 0; i < 500; ++i)
        input.state.workers.append(SessionWorker{"server", "codex", QStringLiteral("worker-%1-with-a-rather-long-id").arg(i),
                                                 SessionType::worker, std::nullopt});
    input.state.error = QStringLiteral("Workers could not be loaded: Unexpected response shape from session workers.");
    // The error takes one spacing, one line and 4 extra units; each of the 500 workers then adds
    // one spacing and one line.
    EXPECT_EQ(P::height(input), P::headerHeight + P::spacing + P::lineHeight + 4 + 500 * (P::spacing + P::lineHeight));
    const std::optional<QRectF> retry = P::rectOf(P::Part::retry, input, bounds);
    ASSERT_TRUE(retry);
    // Drawing and hit testing must agree on the layout: the centre of the rectangle given for
    // Retry has to be found as Retry.
    EXPECT_EQ(P::hitTest(input, bounds, retry->center()), P::Part::retry);
    // The worker is built with the machine first, but the line puts the CLI first.
    EXPECT_EQ(P::lineText(input.state.workers.first()), QStringLiteral("codex \u00B7 server \u00B7 worker-0-with-a-rather-long-id"));

    // Five lines are enough for the pixel check and keep the image small.
    input.state.workers = input.state.workers.mid(0, 5);
    // A width of 360 is below 380, so the inset is now 44.
    input.railWidth = 360;
    // The height is cut to a whole number, and the 4 extra rows make up for the lost fraction.
    QImage image(360, int(P::height(input)) + 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    P::paint(painter, input, QRectF(0, 0, 360, image.height()));
    painter.end();
    // Nothing is drawn left of the inset.
    bool clear = true;
    // Columns 0 to 39 are checked, 4 short of the inset of 44, over the full height of the image.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 40; ++x) clear = clear && image.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(clear);
    QDir().mkpath(QCoreApplication::applicationDirPath() + "/snapshots");
    image.save(QCoreApplication::applicationDirPath() + "/snapshots/workers-disclosure.png");
}

} // namespace
